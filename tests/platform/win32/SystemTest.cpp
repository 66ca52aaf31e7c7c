// The Windows system library: text conversion at the wide calls, the executable's path and
// the process checks that the stale-folder cleanup relies on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

}  // namespace
}  // namespace lumetra
