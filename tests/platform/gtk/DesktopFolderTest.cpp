// The desktop folder over GIO, with no display: what a listing shows (launchers with their
// names, icons and trust), the entries that could hurt a listing (huge folders, odd names,
// broken links, FIFOs, hostile launchers), and the watch.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/ui/DesktopFolder.h"
#include "support/TempDir.h"

namespace lumetra {
namespace {

namespace fs = std::filesystem;

// Returns the first item with that file name, or null when none has it.
const DesktopItem* Find(const std::vector<DesktopItem>& items, const std::string& name) {
    for (const auto& item : items)
        if (item.fileName == name) return &item;
    return nullptr;
}

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros work only in functions returning
// void. When the open fails the test goes on with an empty list, and any error text from List
// fails it as well.
std::vector<DesktopItem> ListOf(const std::string& path) {
    std::string error;
    auto folder = OpenDesktopFolder(path, &error);
    EXPECT_TRUE(folder) << error;
    if (!folder) return {};
    auto items = folder->List(&error);
    EXPECT_TRUE(error.empty()) << error;
    return items;
}

TEST(DesktopFolderTest, ListsFilesFoldersAndLaunchers) {
    test::TempDir dir;
    test::WriteText(dir / "notes.txt", "hello");
    fs::create_directory(dir / "Projects");
    test::WriteText(dir / ".hidden", "");
    test::WriteText(dir / "draft.txt~", "");
    const std::string launcher =
        "[Desktop Entry]\nType=Application\nName=Text Editor\nName[de]=Texteditor\n"
        "Icon=accessories-text-editor\nExec=gedit %U\n";
    test::WriteText(dir / "editor.desktop", launcher);
    fs::permissions(dir / "editor.desktop", fs::perms::owner_exec, fs::perm_options::add);
    test::WriteText(dir / "untrusted.desktop", launcher);  // not executable
    test::WriteText(dir / "link.desktop", "[Desktop Entry]\nType=Link\nName=Site\nURL=https://example.org\n");
    test::WriteText(dir / "other.desktop", "[Desktop Entry]\nType=Directory\nName=Not a launcher\n");
    test::WriteText(dir / "broken.desktop", "not a key file \x01\n[");
    // Clearing LANGUAGE makes the untranslated Name the expected label rather than the Name[de]
    // translation.
    test::ScopedEnv locale("LANGUAGE", "");

    const auto items = ListOf(dir.Path());
    std::vector<std::string> names;
    for (const auto& item : items) names.push_back(item.fileName);
    // The dot file and the backup ending in ~ are left out. The order is byte order, which puts
    // the capital P of Projects first.
    EXPECT_EQ(names, (std::vector<std::string>{"Projects", "broken.desktop", "editor.desktop",
                                               "link.desktop", "notes.txt", "other.desktop",
                                               "untrusted.desktop"}));

    const DesktopItem* notes = Find(items, "notes.txt");
    EXPECT_EQ(notes->label, "notes.txt");
    EXPECT_EQ(notes->contentType, "text/plain");
    EXPECT_FALSE(notes->iconName.empty());
    EXPECT_FALSE(notes->isLauncher);
    const DesktopItem* projects = Find(items, "Projects");
    EXPECT_TRUE(projects->isDirectory);
    EXPECT_EQ(projects->contentType, "inode/directory");

    const DesktopItem* editor = Find(items, "editor.desktop");
    EXPECT_TRUE(editor->isLauncher);
    // Trust follows the owner's execute bit: editor.desktop had it added, and untrusted.desktop
    // has the same contents without it.
    EXPECT_TRUE(editor->trusted);
    EXPECT_EQ(editor->label, "Text Editor");
    EXPECT_EQ(editor->iconName, "accessories-text-editor");
    const DesktopItem* untrusted = Find(items, "untrusted.desktop");
    EXPECT_TRUE(untrusted->isLauncher);
    EXPECT_FALSE(untrusted->trusted);
    EXPECT_EQ(untrusted->label, "Text Editor");
    // A Link entry counts as a launcher. A Directory entry, or a file that is no key file, lists
    // as a plain file labelled with its file name.
    EXPECT_TRUE(Find(items, "link.desktop")->isLauncher);
    for (const char* plain : {"other.desktop", "broken.desktop"}) {
        EXPECT_FALSE(Find(items, plain)->isLauncher) << plain;
        EXPECT_EQ(Find(items, plain)->label, plain);
    }
}

TEST(DesktopFolderTest, OddEntriesListWithoutHarm) {
    test::TempDir dir;
    const std::string marker = dir / "ran";
    // A launcher whose Exec would leave a mark, with a name and icon meant to mislead.
    test::WriteText(dir / "hostile.desktop",
                    "[Desktop Entry]\nType=Application\nName=" + std::string(4000, 'N') +
                        "\nName[xx]=\xFF\xFE\nIcon=../../../etc/passwd\n"
                        "Exec=sh -c 'touch " + marker + "'\nTryExec=sh\n");
    test::WriteText(dir / "latin1 \xE9t\xE9.txt", "x");
    // 251 L's plus .txt makes 255 bytes, the name limit of the usual Linux filesystems.
    test::WriteText(dir / std::string(255 - 4, 'L') + ".txt", "x");  // the longest name there is
    test::WriteText(dir / "line\nbreak", "x");
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    // A symlink that points at itself, so following it never reaches a file.
    fs::create_symlink(dir / "loop", dir / "loop");
    // A FIFO with a launcher's extension: a listing that tried to read it as a key file would wait
    // for a writer.
    ASSERT_EQ(mkfifo((dir / "fifo.desktop").c_str(), 0600), 0);
    test::WriteText(dir / "unreadable.desktop", "[Desktop Entry]\nType=Application\nName=Hidden\n");
    // With no permissions it is unreadable except to root, hence the geteuid check below.
    fs::permissions(dir / "unreadable.desktop", fs::perms::none);
    test::WriteText(dir / "huge.desktop",
                    "[Desktop Entry]\nType=Application\nName=Big\n#" + std::string(kMaxLauncherBytes, 'x') + "\n");

    const auto items = ListOf(dir.Path());
    // All nine entries are listed: hostile, the Latin-1 name, the long name, the line break,
    // dangling, loop, the FIFO, unreadable and huge.
    EXPECT_EQ(items.size(), 9u);
    for (const auto& item : items) {
        EXPECT_FALSE(item.label.empty()) << item.fileName;
        // The file whose name holds a newline must not carry one into its label.
        EXPECT_EQ(item.label.find_first_of("\n\t"), std::string::npos) << item.fileName;
        // Every label is valid UTF-8 (the listing must not hand the view bytes it cannot show).
        EXPECT_EQ(item.label.find('\xFF'), std::string::npos);
        EXPECT_EQ(item.label.find('\xE9'), std::string::npos);
    }
    const DesktopItem* hostile = Find(items, "hostile.desktop");
    ASSERT_TRUE(hostile);
    EXPECT_FALSE(hostile->trusted);
    // The 4000-character Name is kept whole, and the invalid bytes of Name[xx] are not used.
    EXPECT_EQ(hostile->label, std::string(4000, 'N'));
    EXPECT_TRUE(hostile->iconName.empty() || hostile->iconName.find("..") == std::string::npos)
        << hostile->iconName;
    EXPECT_NE(Find(items, "latin1 \xE9t\xE9.txt"), nullptr);
    EXPECT_NE(Find(items, "dangling"), nullptr);
    EXPECT_NE(Find(items, "loop"), nullptr);
    EXPECT_FALSE(Find(items, "fifo.desktop")->isLauncher);
    EXPECT_FALSE(Find(items, "huge.desktop")->isLauncher);
    if (geteuid() != 0) {
        EXPECT_FALSE(Find(items, "unreadable.desktop")->isLauncher);
    }

    // Looking one entry up again is what opening does; it runs nothing either.
    auto folder = OpenDesktopFolder(dir.Path());
    const auto again = folder->Query("hostile.desktop");
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->trusted);
    // Names that are empty, climb out of the folder, are absent or start with a dot each give
    // nothing.
    for (const char* bad : {"", "..", "../etc", "missing", ".hidden"}) EXPECT_FALSE(folder->Query(bad)) << bad;
    // The marker's absence shows that no Exec line ran during the listing or the lookup.
    EXPECT_FALSE(fs::exists(marker));
}

TEST(DesktopFolderTest, ATenThousandFileFolderListsWhole) {
    test::TempDir dir;
    for (int i = 0; i < 10000; ++i) {
        // Every tenth file, 1000 in all, is a launcher, so launcher parsing is part of the load.
        const std::string path = dir / ("f" + std::to_string(i) + (i % 10 == 0 ? ".desktop" : ".txt"));
        test::WriteText(path, i % 10 == 0 ? "[Desktop Entry]\nType=Application\nName=L\nExec=false\n" : "");
    }
    const auto items = ListOf(dir.Path());
    EXPECT_EQ(items.size(), 10000u);
    // The order is checked with std::string's operator<, which is byte order, so f10 sorts before
    // f2.
    EXPECT_TRUE(std::is_sorted(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return a.fileName < b.fileName;
    }));
}

TEST(DesktopFolderTest, WatchSeesNewRenamedAndRemovedFiles) {
    test::TempDir dir;
    auto folder = OpenDesktopFolder(dir.Path());
    ASSERT_TRUE(folder);
    // A new watch starts with nothing to report.
    EXPECT_FALSE(folder->TakeChanges());
    // Waits for the watch to tell (inotify is quick; two seconds is the promise to the user).
    const auto seen = [&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < until) {
            if (folder->TakeChanges()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    test::WriteText(dir / "new.txt", "x");
    EXPECT_TRUE(seen()) << "made";
    test::WriteText(dir / "a.desktop", "[Desktop Entry]\nType=Application\nName=A\n");
    EXPECT_TRUE(seen()) << "launcher made";
    // A plain file's contents are not drawn: writing to it is no change; a launcher's are.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The wait and the drain take up any late events from the launcher's creation, so they cannot
    // pass for a change from the write below.
    folder->TakeChanges();
    test::WriteText(dir / "new.txt", "more");
    // 300 ms gives a change time to arrive before the check that none did.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(folder->TakeChanges()) << "a plain file written";
    test::WriteText(dir / "a.desktop", "[Desktop Entry]\nType=Application\nName=B\n");
    EXPECT_TRUE(seen()) << "launcher written";
    // The execute bit decides trust, so making the launcher executable must count as a change.
    fs::permissions(dir / "a.desktop", fs::perms::owner_exec, fs::perm_options::add);
    EXPECT_TRUE(seen()) << "launcher made executable";
    fs::remove(dir / "a.desktop");
    EXPECT_TRUE(seen()) << "launcher removed";
    fs::rename(dir / "new.txt", dir / "renamed.txt");
    EXPECT_TRUE(seen()) << "renamed";
    // The rename comes back as one pair of old and new names, and it is handed out only once.
    EXPECT_EQ(folder->TakeRenames(),
              (std::vector<std::pair<std::string, std::string>>{{"new.txt", "renamed.txt"}}));
    EXPECT_TRUE(folder->TakeRenames().empty());
    fs::remove(dir / "renamed.txt");
    EXPECT_TRUE(seen()) << "removed";
    // With both files gone, the listing is empty.
    EXPECT_TRUE(folder->List().empty());
}

TEST(DesktopFolderTest, AFolderThatIsNoneIsSaid) {
    test::TempDir dir;
    test::WriteText(dir / "file", "");
    // A missing path, a regular file, a relative path and the empty string are each refused with
    // an error text.
    for (const std::string& path : {dir / "missing", dir / "file", std::string("relative/Desktop"), std::string()}) {
        std::string error;
        EXPECT_FALSE(OpenDesktopFolder(path, &error)) << path;
        EXPECT_FALSE(error.empty()) << path;
    }
}

}  // namespace
}  // namespace lumetra
