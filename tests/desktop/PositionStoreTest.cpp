// The position stores: pcmanfm's and xfdesktop's files as the programs write them (data/), our
// own file, which one applies, and writes that keep the rest of a file and refuse what would
// break it.

#include <gtest/gtest.h>

#include <filesystem>

#include "desktop/KeyFile.h"
#include "desktop/PositionStore.h"
#include "support/TempDir.h"

namespace lumetra {
namespace {

namespace fs = std::filesystem;

// Folder of the sample store files, taken from the LUMETRA_TEST_DATA build definition; tests that
// write first copy a sample into a temporary folder, so the samples themselves are only read.
const std::string kData = LUMETRA_TEST_DATA;

// pcmanfm's own grid is finer than ours; a screen of 1024 x 768 with our default cells.
DesktopGrid Screen() { return DesktopGrid(DesktopRect{0, 0, 1024, 768}, GridMetrics{}); }

// Read turns each item group's pixel x and y into a cell of the given grid; the file's settings
// group holds no item, so only the two item groups come back.
TEST(PositionStoreTest, ReadsPcmanfmItemsAsCellsAndSkipsItsSettings) {
    const auto store = MakePcmanfmStore(kData + "/desktop-items-0.conf");
    const DesktopGrid grid = Screen();
    const auto places = store->Read(grid);
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places.at("beta file.txt"), grid.Snap(462, 468));
    EXPECT_EQ(places.at("folder"), grid.Snap(362, 262));
    // With the default metrics, folder's pixel position 362, 262 snaps to column 3, row 3.
    EXPECT_EQ(places.at("folder"), (Cell{3, 3}));
}

TEST(PositionStoreTest, PcmanfmWritesChangeOnlyTheGivenItems) {
    test::TempDir dir;
    const std::string path = dir / "pcmanfm/default/desktop-items-0.conf";
    fs::create_directories(dir / "pcmanfm/default");
    const std::string original = test::ReadText(kData + "/desktop-items-0.conf");
    test::WriteText(path, original);
    // The file is given an unusual mode so that the check further down can show a rewrite keeps
    // the file's permissions.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const auto store = MakePcmanfmStore(path);
    const DesktopGrid grid = Screen();
    // One name already in the file and one that is not: the first group is changed in place and
    // the second is added.
    ASSERT_TRUE(store->Write({{"folder", {1, 2}}, {"new one", {4, 0}}}, grid));
    const std::string text = test::ReadText(path);
    // pcmanfm's settings and the untouched item stay as they were, byte for byte.
    EXPECT_EQ(text.substr(0, original.find("[folder]")), original.substr(0, original.find("[folder]")));
    // The pixels written for a cell are the top-left corner of that cell's rectangle on this grid.
    const DesktopRect folder = grid.CellRect({1, 2});
    EXPECT_NE(text.find("[folder]\nx=" + std::to_string(folder.x) + "\ny=" + std::to_string(folder.y) + "\n"),
              std::string::npos)
        << text;
    // A new group goes after the existing text, set off by a blank line.
    EXPECT_NE(text.find("\n\n[new one]\nx="), std::string::npos) << text;
    const auto back = store->Read(grid);
    EXPECT_EQ(back.at("folder"), (Cell{1, 2}));
    EXPECT_EQ(back.at("new one"), (Cell{4, 0}));
    // An item not passed to Write keeps the position it had.
    EXPECT_EQ(back.at("beta file.txt"), grid.Snap(462, 468));
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // Forget succeeds even when some of the names have no group in the file.
    ASSERT_TRUE(store->Forget({"folder", "not there"}));
    EXPECT_FALSE(store->Read(grid).contains("folder"));
    // Removing an item's group leaves pcmanfm's settings group untouched.
    EXPECT_NE(test::ReadText(path).find("[*]\nwallpaper_mode=color\n"), std::string::npos);
}

// Each name here is either not valid text or would break a line, close a group header early, or be
// read back as another group (the "*" of pcmanfm's settings); the program files refuse all of
// these, while our own file keeps them.
TEST(PositionStoreTest, NamesAKeyFileCannotHoldStayOutOfTheProgramsFiles) {
    test::TempDir dir;
    const DesktopGrid grid = Screen();
    const std::map<std::string, Cell> places = {
        {"ok.txt", {0, 0}},      {"latin1 \xE9", {0, 1}},   {"a]b", {0, 2}},
        {"[group]", {0, 3}},     {"line\nbreak", {1, 0}},   {"*", {1, 1}},
    };
    const auto pcmanfm = MakePcmanfmStore(dir / "pcmanfm.conf");
    ASSERT_TRUE(pcmanfm->Write(places, grid));
    // Write still reports success; the names it could not hold are left out, and only the plain
    // name is read back.
    EXPECT_EQ(pcmanfm->Read(grid), (std::map<std::string, Cell>{{"ok.txt", {0, 0}}}));
    // No "*" in the file means that no group was written for that name.
    EXPECT_EQ(test::ReadText(dir / "pcmanfm.conf").find('*'), std::string::npos);
    // Our own file holds any name.
    const auto own = MakeOwnStore(dir / "desktop-icons");
    ASSERT_TRUE(own->Write(places, grid));
    // Our own format escapes names, so every entry, awkward or not, reads back unchanged.
    EXPECT_EQ(own->Read(grid), places);
}

TEST(PositionStoreTest, ReadsXfdesktopItemsOfThisFolderOnly) {
    // The desktop folder ends in a slash here; Read keeps only groups whose path lies in this
    // folder and keys each one by the name after it.
    const auto store = MakeXfdesktopStore(kData + "/icons.screen0-1008x752.rc", "/home/ada/Desktop/");
    const auto places = store->Read(Screen());
    // A cell's first number is xfdesktop's col and its second is its row, as the write test below
    // shows.
    EXPECT_EQ(places, (std::map<std::string, Cell>{
                          {"beta file.txt", {0, 6}}, {"folder", {0, 5}}, {"l1.desktop", {8, 5}}}));
}

TEST(PositionStoreTest, XfdesktopWritesKeepTheSpecialIconsAndMarkANewFile) {
    test::TempDir dir;
    const DesktopGrid grid = Screen();
    const std::string copy = dir / "icons.screen0-1008x752.rc";
    fs::copy_file(kData + "/icons.screen0-1008x752.rc", copy);
    // Given without a trailing slash, the folder still gives the same group path as in the read
    // test.
    const auto store = MakeXfdesktopStore(copy, "/home/ada/Desktop");
    ASSERT_TRUE(store->Write({{"folder", {2, 3}}}, grid));
    const std::string text = test::ReadText(copy);
    // Cell 2, 3 is written as row=3 and col=2.
    EXPECT_NE(text.find("[/home/ada/Desktop/folder]\nrow=3\ncol=2\n"), std::string::npos) << text;
    // Groups that are not files of this folder, such as Trash, stay as they were.
    EXPECT_NE(text.find("[Trash]\nrow=1\ncol=1\n"), std::string::npos);
    // The version group stays at the very start, and a second one is never added.
    EXPECT_EQ(text.find("[xfdesktop-version-4.10.3+-rcfile_format]"), 0u);
    EXPECT_EQ(text.find("[xfdesktop-version", 1), std::string::npos);

    // A file that does not exist yet starts with the version group and its key, then the items.
    const auto fresh = MakeXfdesktopStore(dir / "new.rc", "/home/ada/Desktop");
    ASSERT_TRUE(fresh->Write({{"a.txt", {1, 0}}}, grid));
    EXPECT_EQ(test::ReadText(dir / "new.rc"),
              "[xfdesktop-version-4.10.3+-rcfile_format]\n4.10.3+=true\n\n"
              "[/home/ada/Desktop/a.txt]\nrow=0\ncol=1\n");
}

TEST(PositionStoreTest, XfdesktopFileIsTheExactSizeElseTheNewest) {
    test::TempDir dir;
    const std::string folder = dir.Path();
    // With no files at all, the exact name for this screen and size is returned even though it
    // does not exist.
    EXPECT_EQ(XfdesktopStorePath(folder, 0, 1008, 752), folder + "/icons.screen0-1008x752.rc");
    test::WriteText(dir / "icons.screen0-800x600.rc", "");
    test::WriteText(dir / "icons.screen0-1280x1024.rc", "");
    test::WriteText(dir / "icons.screen1-1920x1080.rc", "");  // another screen's
    test::WriteText(dir / "icons.screen0-1x1.rc.bak", "");
    const auto now = fs::file_time_type::clock::now();
    fs::last_write_time(dir / "icons.screen0-800x600.rc", now - std::chrono::hours(2));
    fs::last_write_time(dir / "icons.screen0-1280x1024.rc", now - std::chrono::hours(1));
    fs::last_write_time(dir / "icons.screen1-1920x1080.rc", now);
    fs::last_write_time(dir / "icons.screen0-1x1.rc.bak", now);
    // With no exact match, the newest .rc file of screen 0 is picked; the other screen's file and
    // the .bak file are newer but are not candidates.
    EXPECT_EQ(XfdesktopStorePath(folder, 0, 1008, 752), folder + "/icons.screen0-1280x1024.rc");
    // An exact size match wins even though that file is the oldest.
    EXPECT_EQ(XfdesktopStorePath(folder, 0, 800, 600), folder + "/icons.screen0-800x600.rc");
}

TEST(PositionStoreTest, TheIconProgramsStoreAppliesElseOurs) {
    StoreContext c;
    c.configHome = "/home/ada/.config";
    c.settingsFolder = "/home/ada/.config/Quillfern/Lumetra Maker";
    c.desktopFolder = "/home/ada/Desktop";
    c.width = 1024;  // the work area; xfdesktop's file is named by it less 16 px each way
    c.height = 768;
    struct Case {
        IconProgram program;
        const char* profile;
        int monitor;
        IconProgram wantProgram;
        std::string wantPath;
    } cases[] = {
        {IconProgram::None, "default", 0, IconProgram::None, c.settingsFolder + "/desktop-icons"},
        {IconProgram::Pcmanfm, "default", 1, IconProgram::Pcmanfm,
         "/home/ada/.config/pcmanfm/default/desktop-items-1.conf"},
        {IconProgram::Pcmanfm, "LXDE", 0, IconProgram::Pcmanfm,
         "/home/ada/.config/pcmanfm/LXDE/desktop-items-0.conf"},
        {IconProgram::Pcmanfm, "../../x", -3, IconProgram::Pcmanfm,
         "/home/ada/.config/pcmanfm/default/desktop-items-0.conf"},
        {IconProgram::Xfdesktop, "", 0, IconProgram::Xfdesktop,
         "/home/ada/.config/xfce4/desktop/icons.screen0-1008x752.rc"},
    };
    for (const auto& t : cases) {
        c.program = t.program;
        c.pcmanfmProfile = t.profile;
        c.monitor = t.monitor;
        const auto store = ChooseStore(c);
        ASSERT_TRUE(store);
        EXPECT_EQ(store->Program(), t.wantProgram);
        EXPECT_EQ(store->Path(), t.wantPath);
    }
    // The window class is matched without regard to case, and a class that is not one of the two
    // icon programs gives None.
    EXPECT_EQ(IconProgramOfWindowClass("Pcmanfm"), IconProgram::Pcmanfm);
    EXPECT_EQ(IconProgramOfWindowClass("xfdesktop"), IconProgram::Xfdesktop);
    EXPECT_EQ(IconProgramOfWindowClass("nautilus"), IconProgram::None);
    c.program = IconProgram::Pcmanfm;
    c.configHome.clear();
    // With no config home, pcmanfm's file cannot be found, so our own store in the settings folder
    // is used.
    EXPECT_EQ(ChooseStore(c)->Program(), IconProgram::None);
    c.settingsFolder.clear();
    // With neither folder known, no store can be made and ChooseStore returns null.
    EXPECT_FALSE(ChooseStore(c));
}

TEST(PositionStoreTest, AFileThatCannotBeReadIsNeverWrittenOver) {
    test::TempDir dir;
    fs::create_directories(dir / "store");  // a folder where the file should be
    const DesktopGrid grid = Screen();
    // The same rules hold for all three kinds of store.
    for (const auto& store : {MakePcmanfmStore(dir / "store"), MakeOwnStore(dir / "store"),
                              MakeXfdesktopStore(dir / "store", "/d")}) {
        std::string error;
        EXPECT_TRUE(store->Read(grid, &error).empty());
        // A write that fails gives false and an error message, and the folder in the file's place
        // is never replaced.
        EXPECT_FALSE(store->Write({{"a", {0, 0}}}, grid, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(store->Forget({"a"}));
        EXPECT_TRUE(fs::is_directory(dir / "store"));
    }
    // A missing file is no error: it has no places yet.
    std::string error = "left over";
    // The error is cleared on success, so the left-over text shows that a missing file sets no
    // error.
    EXPECT_TRUE(MakeOwnStore(dir / "missing")->Read(grid, &error).empty());
    EXPECT_EQ(error, "");
}

TEST(PositionStoreTest, DamagedEntriesAreSkippedAndTheLaterOfTwoWins) {
    test::TempDir dir;
    // Each damaged group is dropped on its own, and lines that are neither a key nor a whole group
    // header are passed over; two groups with one name merge key by key, so a takes its x from the
    // later group and its y from the first.
    test::WriteText(dir / "items.conf",
                    "[a]\nx=10\ny=10\n"
                    "[b]\nx=ten\ny=10\n"          // not a number
                    "[c]\nx=10\n"                 // no y
                    "[d]\nx=99999999999\ny=0\n"   // past an int
                    "garbage line\n[e\n"
                    "[a]\nx=400\n"                // a again: its x is the later one
                    "[f]\ny = 300 \n x= 130\n");  // blanks around keys and values
    const DesktopGrid grid = Screen();
    const auto places = MakePcmanfmStore(dir / "items.conf")->Read(grid);
    // a ends up at pixel 400, 10; f's keys and values are read with their blanks trimmed.
    EXPECT_EQ(places, (std::map<std::string, Cell>{{"a", grid.Snap(400, 10)}, {"f", grid.Snap(130, 300)}}));

    // Each line of our own file is column, row and escaped name. The later line for a wins; a
    // non-number, a negative row, a missing name and a leading blank each drop their line. A
    // percent sign not followed by two hex digits is kept as it is, while %41 is decoded.
    test::WriteText(dir / "own", "1 2 a\n3 4 a\nx 1 b\n1 -1 c\n5 5\n 1 1 d\n0 0 %zz%41\n");
    EXPECT_EQ(MakeOwnStore(dir / "own")->Read(grid),
              (std::map<std::string, Cell>{{"a", {3, 4}}, {"%zzA", {0, 0}}}));
}

TEST(PositionStoreTest, OwnStoreNamesEscapeRoundTrip) {
    const std::string names[] = {"plain", "with space", "100%", "tab\there", "\x01\x7F\xFF", "%41"};
    for (const auto& name : names) {
        const std::string escaped = EscapeStoredName(name);
        // The escaped form has no blank, tab or newline, so it fits the space-separated, one-line
        // entries of our own file.
        EXPECT_EQ(escaped.find_first_of(" \n\t"), std::string::npos) << escaped;
        // A literal "%41" or "100%" must survive too, so the percent sign itself has to be
        // escaped.
        EXPECT_EQ(UnescapeStoredName(escaped), name);
    }
}

TEST(KeyFileTest, SetKeepsEveryOtherLine) {
    // The file has a comment before any group, a comment and a blank line inside a group, and two
    // groups with the same name.
    KeyFileText file("# top comment\n[g]\nkeep=1\n# inner\nk=old\n\n[h]\nz=2\n[g]\nk=later\n");
    file.Set("g", "k", "new");  // the later [g], whose value is the one read
    // A new key goes at the end of its group, before the next group header, not at the end of the
    // file.
    file.Set("h", "added", "3");
    EXPECT_EQ(file.Text(), "# top comment\n[g]\nkeep=1\n# inner\nk=old\n\n[h]\nz=2\nadded=3\n[g]\nk=new\n");
    file.RemoveGroup("g");
    // RemoveGroup drops every group of that name, together with the comment and blank line inside
    // it, but keeps the comment above the first group.
    EXPECT_EQ(file.Text(), "# top comment\n[h]\nz=2\nadded=3\n");
}

}  // namespace
}  // namespace lumetra
