// The Windows system library: text conversion at the wide calls, the executable's path and
// the process checks that the stale-folder cleanup relies on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/posix/PrivateFolder.h"
#include "platform/posix/Processes.h"
#include "platform/posix/UserPaths.h"
#include "platform/win32/WinText.h"

namespace lumetra {
namespace {

TEST(WinTextTest, Utf8RoundTripsThroughTheWideCalls) {
    const std::string texts[] = {"", "plain", "Zo\xc3\xab B\xc3\xbcro \xe2\x82\xac \xf0\x9f\x8c\x8a"};
    for (const std::string& text : texts) EXPECT_EQ(win32::Narrow(win32::Widen(text)), text);
    EXPECT_EQ(win32::Widen("\xe2\x82\xac").size(), 1u);
    EXPECT_EQ(win32::Widen("\xf0\x9f\x8c\x8a").size(), 2u);  // a surrogate pair
}

TEST(UserPathsTest, TheExecutableAndTheConfigHomeAreThere) {
    const std::filesystem::path exe = std::filesystem::u8path(CurrentExecutablePath());
    EXPECT_EQ(exe.filename().string(), "win32_tests.exe");
    EXPECT_TRUE(std::filesystem::is_regular_file(exe));
    const std::string home = UserConfigHome();
    ASSERT_FALSE(home.empty());
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::u8path(home)));
}

TEST(ProcessesTest, ThisProcessRunsAndImpossibleIdsDoNot) {
    EXPECT_TRUE(IsProcessRunning(CurrentProcessId()));
    EXPECT_FALSE(IsProcessRunning(0));
    EXPECT_FALSE(IsProcessRunning(-5));
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PrivateFolderTest, FilesAreNewAndGoWithTheFolder) {
    std::filesystem::path made;
    {
        PrivateFolder folder;
        std::string error;
        ASSERT_TRUE(folder.Create("lumetra-wintest", error)) << error;
        made = folder.Path();
        EXPECT_EQ(made.filename().string().rfind(
                      "lumetra-wintest-" + std::to_string(CurrentProcessId()) + "-", 0),
                  0u);
        const std::vector<uint8_t> bytes = {'m', 'u', 's', 0, 'c'};
        EXPECT_EQ(folder.WriteNewFile("a.mp3", bytes, error), PrivateFolder::Write::Done);
        EXPECT_EQ(ReadAll(made / "a.mp3"), std::string("mus\0c", 5));
        EXPECT_EQ(folder.WriteNewFile("a.mp3", bytes, error), PrivateFolder::Write::NameTaken);
        EXPECT_EQ(ReadAll(made / "a.mp3").size(), 5u);
        EXPECT_EQ(folder.WriteNewFile("..\\escape.mp3", bytes, error), PrivateFolder::Write::Failed);
    }
    EXPECT_FALSE(std::filesystem::exists(made));
}

TEST(PrivateFolderTest, OnlyFoldersOfEndedProcessesAreStale) {
    const auto base = std::filesystem::temp_directory_path();
    // Process ids are multiples of 4 on Windows: 3 names none.
    const auto stale = base / "lumetra-wintest2-3-abcDEF";
    const auto ours = base / ("lumetra-wintest2-" + std::to_string(CurrentProcessId()) + "-abcDEF");
    const auto other = base / "lumetra-wintest2-3-abc";  // not a name of ours
    for (const auto& dir : {stale, ours, other}) std::filesystem::create_directories(dir);
    std::ofstream(stale / "left.mp3") << "x";
    EXPECT_EQ(PrivateFolder::RemoveStale("lumetra-wintest2"), 1);
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(ours));
    EXPECT_TRUE(std::filesystem::exists(other));
    std::filesystem::remove_all(ours);
    std::filesystem::remove_all(other);
}

}  // namespace
}  // namespace lumetra
