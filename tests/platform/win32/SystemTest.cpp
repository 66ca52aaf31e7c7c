// The Windows system library: text conversion at the wide calls, the executable's path and
// the process checks that the stale-folder cleanup relies on.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <iterator>
#include <string>
#include <vector>

#include "platform/posix/FileLock.h"
#include "platform/posix/Files.h"
#include "platform/posix/PrivateFolder.h"
#include "platform/posix/Processes.h"
#include "platform/posix/UserPaths.h"
#include "platform/win32/WinText.h"
#include "support/TempDir.h"

namespace lumetra {
namespace {

// The third text mixes two-, three- and four-byte UTF-8 sequences; the empty text checks that zero
// length survives.
TEST(WinTextTest, Utf8RoundTripsThroughTheWideCalls) {
    const std::string texts[] = {"", "plain", "Zo\xc3\xab B\xc3\xbcro \xe2\x82\xac \xf0\x9f\x8c\x8a"};
    for (const std::string& text : texts) EXPECT_EQ(win32::Narrow(win32::Widen(text)), text);
    // A three-byte sequence becomes one UTF-16 unit, while a four-byte one lies beyond 16 bits and
    // needs two.
    EXPECT_EQ(win32::Widen("\xe2\x82\xac").size(), 1u);
    EXPECT_EQ(win32::Widen("\xf0\x9f\x8c\x8a").size(), 2u);  // a surrogate pair
}

TEST(UserPathsTest, TheExecutableAndTheConfigHomeAreThere) {
    const std::filesystem::path exe = std::filesystem::u8path(CurrentExecutablePath());
    // The name is the test binary's own, so this only holds when run from win32_tests.exe.
    EXPECT_EQ(exe.filename().string(), "win32_tests.exe");
    EXPECT_TRUE(std::filesystem::is_regular_file(exe));
    const std::string home = UserConfigHome();
    ASSERT_FALSE(home.empty());
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::u8path(home)));
}

TEST(ProcessesTest, ThisProcessRunsAndImpossibleIdsDoNot) {
    EXPECT_TRUE(IsProcessRunning(CurrentProcessId()));
    // The test requires zero and a negative id to count as not running.
    EXPECT_FALSE(IsProcessRunning(0));
    EXPECT_FALSE(IsProcessRunning(-5));
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // istreambuf_iterator copies raw bytes, including NUL, and binary mode stops CRLF translation.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PrivateFolderTest, FilesAreNewAndGoWithTheFolder) {
    std::filesystem::path made;
    {
        PrivateFolder folder;
        std::string error;
        ASSERT_TRUE(folder.Create("lumetra-wintest", error)) << error;
        made = folder.Path();
        // rfind with position 0 is a starts-with check on the name, which must begin with prefix,
        // process id and a dash.
        EXPECT_EQ(made.filename().string().rfind(
                      "lumetra-wintest-" + std::to_string(CurrentProcessId()) + "-", 0),
                  0u);
        // The NUL byte shows the write is byte-exact and not treated as text.
        const std::vector<uint8_t> bytes = {'m', 'u', 's', 0, 'c'};
        EXPECT_EQ(folder.WriteNewFile("a.mp3", bytes, error), PrivateFolder::Write::Done);
        EXPECT_EQ(ReadAll(made / "a.mp3"), std::string("mus\0c", 5));
        // A second write to the same name is refused and leaves the first file's 5 bytes in place.
        EXPECT_EQ(folder.WriteNewFile("a.mp3", bytes, error), PrivateFolder::Write::NameTaken);
        EXPECT_EQ(ReadAll(made / "a.mp3").size(), 5u);
        // A name that steps to the parent folder must fail rather than write outside the folder.
        EXPECT_EQ(folder.WriteNewFile("..\\escape.mp3", bytes, error), PrivateFolder::Write::Failed);
    }
    // Destroying the PrivateFolder removes the folder together with the files in it.
    EXPECT_FALSE(std::filesystem::exists(made));
}

TEST(PrivateFolderTest, OnlyFoldersOfEndedProcessesAreStale) {
    const auto base = std::filesystem::temp_directory_path();
    // Process ids are multiples of 4 on Windows: 3 names none.
    const auto stale = base / "lumetra-wintest2-3-abcDEF";
    const auto ours = base / ("lumetra-wintest2-" + std::to_string(CurrentProcessId()) + "-abcDEF");
    // This name has too short a suffix to match the naming pattern, so it is kept even though
    // process 3 is not running.
    const auto other = base / "lumetra-wintest2-3-abc";  // not a name of ours
    for (const auto& dir : {stale, ours, other}) std::filesystem::create_directories(dir);
    std::ofstream(stale / "left.mp3") << "x";
    // The count is only the stale folder; ours survives because this process is running.
    EXPECT_EQ(PrivateFolder::RemoveStale("lumetra-wintest2"), 1);
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(ours));
    EXPECT_TRUE(std::filesystem::exists(other));
    // RemoveStale left these two, so the test deletes them itself.
    std::filesystem::remove_all(ours);
    std::filesystem::remove_all(other);
}

TEST(FilesTest, WholeFileReadsTellMissingFromFailed) {
    test::TempDir dir;
    std::string text, error;
    EXPECT_EQ(ReadWholeFile(dir / "none", &text, kDefaultReadLimit, &error), FileRead::Missing);
    // A missing parent folder also counts as Missing, not Failed.
    EXPECT_EQ(ReadWholeFile(dir / "none/deeper", &text), FileRead::Missing);
    EXPECT_EQ(ReadWholeFile(dir.Path(), &text), FileRead::Failed);  // a directory
    test::WriteText(dir / "big", std::string(100, 'x'));
    // The limit of 99 is below the file's 100 bytes, so the read fails and `text` stays empty.
    EXPECT_EQ(ReadWholeFile(dir / "big", &text, 99, &error), FileRead::Failed);
    EXPECT_TRUE(text.empty());
    test::WriteText(dir / "zero", std::string("a\0\r\nb", 5));
    EXPECT_EQ(ReadWholeFile(dir / "zero", &text), FileRead::Ok);
    EXPECT_EQ(text, std::string("a\0\r\nb", 5));  // bytes as stored, no text-mode changes
}

TEST(FilesTest, ReplacementLeavesOneCompleteFileAndLeftoversAreFound) {
    test::TempDir dir;
    const std::string file = dir / "settings";
    ASSERT_TRUE(ReplaceFileAtomically(file, "one"));
    ASSERT_TRUE(ReplaceFileAtomically(file, "two"));
    std::string text;
    ASSERT_EQ(ReadWholeFile(file, &text), FileRead::Ok);
    EXPECT_EQ(text, "two");
    // The two replacements leave no temporary file beside the target.
    EXPECT_TRUE(LeftoverReplacements(file).empty());
    // Only the first two names match the leftover pattern; "settings.backup" must survive.
    for (const char* name : {"settings.tmp-a1b2C3", "settings.AB12cd", "settings.backup"})
        test::WriteText(dir / name, "x");
    const auto leftovers = LeftoverReplacements(file);
    ASSERT_EQ(leftovers.size(), 2u);
    for (const auto& leftover : leftovers) EXPECT_TRUE(RemoveFile(leftover)) << leftover;
    EXPECT_TRUE(std::filesystem::exists(dir / "settings.backup"));
    // Removing a file that does not exist counts as success.
    EXPECT_TRUE(RemoveFile(dir / "never-there"));
    EXPECT_FALSE(RemoveFile(dir.Path()));  // not a file
    EXPECT_TRUE(FilePermissions(file).has_value());
    EXPECT_FALSE(FilePermissions(dir.Path()).has_value());
    // Both separators are accepted within one path.
    EXPECT_TRUE(MakeDirectories(dir / "a/b\\c"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b/c"));
}

TEST(FilesTest, DirectoryOfKeepsTheRoot) {
    // A bare name gives "."; drive and POSIX roots keep their trailing separator; with mixed
    // separators the last one of either kind splits the path.
    const std::pair<std::string, std::string> cases[] = {
        {"settings", "."},         {"C:\\Users\\me\\x", "C:\\Users\\me"},
        {"C:\\x", "C:\\"},     {"/tmp/a/b", "/tmp/a"},
        {"/x", "/"},               {"a/b\\c", "a/b"}};
    for (const auto& [path, folder] : cases) EXPECT_EQ(DirectoryOf(path), folder) << path;
}

TEST(FileLockTest, ASecondHolderWaitsForTheFirst) {
    test::TempDir dir;
    const std::string lockPath = dir / "settings.lock";
    // The flag is atomic because the second thread writes it while the main thread reads it.
    std::atomic<bool> taken{false};
    std::thread other;
    {
        FileLock first(lockPath);
        ASSERT_TRUE(first.Held());
        other = std::thread([&] {
            FileLock second(lockPath);
            taken = second.Held();
        });
        // While `first` holds the lock, the second thread stays blocked in its constructor for the
        // whole 200 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_FALSE(taken);
    }
    // The join is needed because the lock is released at the end of the scope and the thread only
    // then takes it.
    other.join();
    EXPECT_TRUE(taken);
}

}  // namespace
}  // namespace lumetra
