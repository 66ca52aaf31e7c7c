/*
 * Checks the desktop entry that starts the player at login. AutostartEntryText builds the entry
 * for an executable path. Autostart writes that entry into a given folder, reads it back to decide
 * whether autorun is on for its own path, and removes it. The tests cover escaping in the Exec
 * line, which entry texts count as enabled, and refusal of a path that is not UTF-8.
 */
#include "shell/Autostart.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TempDir.h"

namespace lumetra {
namespace {

using test::ReadText;
using test::TempDir;
using test::WriteText;

TEST(AutostartEntryTest, StartsThePlayerWithTheDelaySwitch) {
    EXPECT_EQ(AutostartEntryText("/usr/bin/lumetra"),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Lumetra\n"
              "Comment=Animated desktop background\n"
              "Exec=\"/usr/bin/lumetra\" -d\n"
              "Terminal=false\n"
              "X-GNOME-Autostart-enabled=true\n");
}

// A path is outside input to the command line: every character the Exec rules give a
// meaning must come out escaped, so the path cannot change what the entry runs.
TEST(AutostartEntryTest, ExecQuotesAndEscapesThePath) {
    std::string text = AutostartEntryText("/opt/my \"app\"/$HOME/`x`/100%/back\\slash\n;rm");
    size_t start = text.find("Exec=");
    std::string exec = text.substr(start, text.find('\n', start) - start);
    // Two layers of escaping apply. Inside the quoted argument, the Exec rules put a backslash
    // before a quotation mark, dollar, backtick or backslash. The whole value is then escaped as a
    // desktop entry string, which doubles every backslash and writes the newline as backslash n.
    // The percent sign is doubled as a field-code escape. So a quotation mark in the path ends up
    // as two backslashes and the mark.
    EXPECT_EQ(
        exec,
        "Exec=\"/opt/my \\\\\"app\\\\\"/\\\\$HOME/\\\\`x\\\\`/100%%/back\\\\\\\\slash\\n;rm\" "
        "-d");
    // Undoing only the string layer leaves the Exec layer in place: single backslashes before the
    // special characters, a real newline and the doubled percent sign.
    EXPECT_EQ(UnescapeDesktopEntryValue(exec.substr(5)),
              "\"/opt/my \\\"app\\\"/\\$HOME/\\`x\\`/100%%/back\\\\slash\n;rm\" -d");
}

class AutostartTest : public ::testing::Test {
protected:
    std::string Dir() const { return dir / "autostart"; }
    std::string Entry() const { return Dir() + "/Lumetra.desktop"; }
    TempDir dir;
};

TEST_F(AutostartTest, EnableAndDisable) {
    Autostart autostart(Dir(), "/opt/Lumetra Player/lumetra");
    EXPECT_FALSE(autostart.IsAutorunEnabled());
    ASSERT_TRUE(autostart.EnableAutorun());
    EXPECT_EQ(autostart.EntryPath(), Entry());
    EXPECT_EQ(ReadText(Entry()), AutostartEntryText("/opt/Lumetra Player/lumetra"));
    EXPECT_TRUE(autostart.IsAutorunEnabled());
    // The check is tied to the executable path, so the same file seen by an Autostart for another
    // path does not count.
    EXPECT_FALSE(Autostart(Dir(), "/opt/other/lumetra").IsAutorunEnabled());
    ASSERT_TRUE(autostart.DisableAutorun());
    EXPECT_FALSE(std::filesystem::exists(Entry()));
    EXPECT_FALSE(autostart.IsAutorunEnabled());
    EXPECT_TRUE(autostart.DisableAutorun()) << "nothing to remove is success";
}

TEST_F(AutostartTest, EnabledRoundTripsPathsWithSpecialCharacters) {
    for (std::string path : {"/a b/c\"d/$e/`f`/%g/\\h/l", "/x/\xc3\xa9t\xc3\xa9/lumetra"}) {
        Autostart autostart(Dir(), path);
        ASSERT_TRUE(autostart.EnableAutorun()) << path;
        EXPECT_TRUE(autostart.IsAutorunEnabled()) << path;
    }
}

TEST_F(AutostartTest, EnabledTestReadsWhatTheEntrySays) {
    const std::string head = "[Desktop Entry]\nType=Application\n";
    struct Case {
        const char* what;
        std::string text;
        bool enabled;
    } cases[] = {
        {"written by the player", head + "Exec=\"/usr/bin/lumetra\" -d\n", true},
        {"path without the leading quotation mark", head + "Exec=/usr/bin/lumetra\" -d\n", false},
        {"path unquoted", head + "Exec=/usr/bin/lumetra -d\n", false},
        {"another program whose path starts the same", head + "Exec=\"/usr/bin/lumetra-old\" -d\n",
         false},
        {"hidden (removed by the user)", head + "Exec=\"/usr/bin/lumetra\" -d\nHidden=true\n",
         false},
        {"switched off in the session settings",
         head + "Exec=\"/usr/bin/lumetra\" -d\nX-GNOME-Autostart-enabled=false\n", false},
        {"command in another group", "[Desktop Action x]\nExec=\"/usr/bin/lumetra\" -d\n", false},
        {"not an entry at all", "\x01\x02\xff", false},
    };
    // Each case overwrites the same entry file and asks the same Autostart, so only the file's
    // text differs between cases.
    Autostart autostart(Dir(), "/usr/bin/lumetra");
    for (const Case& c : cases) {
        WriteText(Entry(), c.text);
        EXPECT_EQ(autostart.IsAutorunEnabled(), c.enabled) << c.what;
    }
}

TEST_F(AutostartTest, APathThatIsNotUtf8IsRefused) {
    Autostart autostart(Dir(), "/opt/\xff\xfe/lumetra");
    EXPECT_FALSE(autostart.EnableAutorun());
    EXPECT_FALSE(std::filesystem::exists(Entry()));
}

}  // namespace
}  // namespace lumetra
