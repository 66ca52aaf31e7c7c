// Where the desktop folder is, and item labels from file names.

#include <gtest/gtest.h>

#include "desktop/DesktopItem.h"
#include "desktop/DesktopPaths.h"
#include "support/TempDir.h"

namespace lumetra {
namespace {

// DesktopDirFromUserDirs takes the text of a user-dirs file and a home path. The cases cover $HOME
// expansion, absolute paths, dropped trailing slashes, escaped quotes, spaces around the '=', and
// the last of several matching lines winning.
TEST(DesktopPathsTest, UserDirsLinesGiveTheDesktopFolder) {
    const std::string home = "/home/ada";
    struct Case {
        const char* text;
        const char* want;
    } cases[] = {
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", "/home/ada/Desktop"},
        {"# comment\nXDG_DOWNLOAD_DIR=\"$HOME/Dl\"\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"", "/home/ada/Schreibtisch"},
        {"XDG_DESKTOP_DIR=\"/srv/shared desk/\"\n", "/srv/shared desk"},
        {"XDG_DESKTOP_DIR=\"$HOME/\"\n", "/home/ada"},  // the desktop is the home folder
        {"XDG_DESKTOP_DIR=\"$HOME/a\\\"b\"\n", "/home/ada/a\"b"},
        {"  XDG_DESKTOP_DIR = \"$HOME/Spaced\"  \n", "/home/ada/Spaced"},
        {"XDG_DESKTOP_DIR=\"$HOME/first\"\nXDG_DESKTOP_DIR=\"$HOME/second\"\n", "/home/ada/second"},
        // Forms the file does not allow name nothing.
        {"XDG_DESKTOP_DIR=\"Desktop\"\n", ""},
        {"XDG_DESKTOP_DIR=$HOME/Desktop\n", ""},
        {"XDG_DESKTOP_DIR=\"$HOMEY/Desktop\"\n", ""},
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\" trailing\n", ""},
        {"XDG_DESKTOP_DIR=\"$HOME/unterminated\n", ""},
        {"XDG_DESKTOP_DIRS=\"$HOME/x\"\n", ""},
        {"", ""},
    };
    // Each failure prints its case text, so a broken case can be told apart from the others.
    for (const auto& t : cases) EXPECT_EQ(DesktopDirFromUserDirs(t.text, home), t.want) << t.text;
    // With an empty home even a well-formed $HOME line gives no folder.
    EXPECT_EQ(DesktopDirFromUserDirs("XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", ""), "");
}

// DesktopFolderPath reads user-dirs.dirs from the given config folder. When that file is absent or
// names nothing, it falls back to Desktop under the home folder, dropping any trailing slash from
// home.
TEST(DesktopPathsTest, TheFolderFallsBackToDesktopInHome) {
    test::TempDir config;
    EXPECT_EQ(DesktopFolderPath(config.Path(), "/home/ada/"), "/home/ada/Desktop");
    test::WriteText(config / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n");
    EXPECT_EQ(DesktopFolderPath(config.Path(), "/home/ada"), "/home/ada/Bureau");
    test::WriteText(config / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"relative\"\n");
    EXPECT_EQ(DesktopFolderPath(config.Path(), "/home/ada"), "/home/ada/Desktop");
    // With neither a config folder nor a home, no path at all is given.
    EXPECT_EQ(DesktopFolderPath("", ""), "");
}

// Judging by the expected outputs, each rejected byte becomes one U+FFFD: a cut-off two-byte
// sequence gives two, an encoded surrogate three, and a code point past the maximum four. Newline,
// tab and DEL each become a space.
TEST(DesktopItemTest, LabelsAreValidUtf8WithoutControlCharacters) {
    struct Case {
        std::string bytes, want;
    } cases[] = {
        {"plain.txt", "plain.txt"},
        {"gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80", "gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"latin1 \xE9t\xE9", "latin1 \xEF\xBF\xBDt\xEF\xBF\xBD"},
        {"cut \xE2\x82", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"overlong \xC0\xAF", "overlong \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"surrogate \xED\xA0\x80", "surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"past max \xF4\x90\x80\x80", "past max \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"line\nbreak\ttab\x7F", "line break tab "},
    };
    for (const auto& t : cases) EXPECT_EQ(LabelFromFileName(t.bytes), t.want) << t.bytes;
}

// A launcher runs only when its trusted flag is set; otherwise it opens as text. A folder opens in
// the default application whatever its flag.
TEST(DesktopItemTest, OnlyTrustedLaunchersRun) {
    DesktopItem file, launcher, trusted, folder;
    launcher.isLauncher = trusted.isLauncher = true;
    trusted.trusted = true;
    folder.isDirectory = folder.trusted = true;
    EXPECT_EQ(HowToOpen(file), OpenKind::DefaultApplication);
    EXPECT_EQ(HowToOpen(launcher), OpenKind::OpenAsText);
    EXPECT_EQ(HowToOpen(trusted), OpenKind::RunLauncher);
    EXPECT_EQ(HowToOpen(folder), OpenKind::DefaultApplication);
}

}  // namespace
}  // namespace lumetra
