// The system layer under the settings, the autostart entry, the document tool and the
// player's loop: what its reads and writes report, the executable's path, the signals.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <filesystem>

#include "platform/posix/Files.h"
#include "platform/posix/ShutdownSignals.h"
#include "platform/posix/UserPaths.h"
#include "support/TempDir.h"

namespace lumetra {
namespace {

namespace fs = std::filesystem;
using test::ReadText;
using test::TempDir;
using test::WriteText;

TEST(ReadWholeFileTest, ReportsWhatItFoundWithoutHanging) {
    TempDir dir;
    WriteText(dir / "small", "abc");
    WriteText(dir / "large", std::string(101, 'x'));
    fs::create_directory(dir / "folder");
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);  // open() must not wait for a writer
    struct Case {
        const char* name;
        FileRead result;
        const char* error;
    } cases[] = {
        {"small", FileRead::Ok, ""},
        {"missing", FileRead::Missing, "No such file or directory"},
        {"folder", FileRead::Failed, "not a regular file"},
        {"fifo", FileRead::Failed, "not a regular file"},
        {"large", FileRead::Failed, "larger than 100 bytes"},
    };
    for (const Case& c : cases) {
        std::string text = "stale", error;
        EXPECT_EQ(ReadWholeFile(dir / c.name, &text, 100, &error), c.result) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(text, c.result == FileRead::Ok ? "abc" : "") << c.name;
    }
}

TEST(ReplaceFileAtomicallyTest, ReplacesALinkWithAFileOfTheGivenPermissions) {
    TempDir dir;
    WriteText(dir / "target", "kept");
    fs::create_symlink(dir / "target", dir / "file");
    const fs::perms perms = kPrivateFile | fs::perms::group_read;
    ASSERT_TRUE(ReplaceFileAtomically(dir / "file", "new", perms));
    EXPECT_FALSE(fs::is_symlink(dir / "file"));
    EXPECT_EQ(ReadText(dir / "file"), "new");
    EXPECT_EQ(ReadText(dir / "target"), "kept");
    EXPECT_EQ(fs::status(dir / "file").permissions(), perms);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 2);  // no temporary left
}

TEST(ReplaceFileAtomicallyTest, AFailureSaysWhyAndLeavesNothing) {
    TempDir dir;
    std::string error;
    EXPECT_FALSE(ReplaceFileAtomically(dir / "no-folder/file", "x", kPrivateFile, &error));
    EXPECT_EQ(error, "No such file or directory");
    fs::create_directory(dir / "folder");  // a folder at the path cannot be renamed over
    EXPECT_FALSE(ReplaceFileAtomically(dir / "folder", "x", kPrivateFile, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 1);
    EXPECT_TRUE(RemoveFile(dir / "missing"));
}

TEST(UserPathsTest, TheExecutableIsThisTestProgram) {
    const fs::path self = CurrentExecutablePath();
    EXPECT_TRUE(self.is_absolute());
    EXPECT_EQ(self.filename(), "posix_tests");
    EXPECT_TRUE(fs::is_regular_file(self));
}

TEST(UserPathsTest, ConfigHomeFollowsTheXdgRules) {
    test::ScopedEnv home("HOME", "/home/someone");
    {
        test::ScopedEnv config("XDG_CONFIG_HOME", "/elsewhere/config");
        EXPECT_EQ(UserConfigHome(), "/elsewhere/config");
    }
    test::ScopedEnv relative("XDG_CONFIG_HOME", "relative/config");  // invalid: ignored
    EXPECT_EQ(UserConfigHome(), "/home/someone/.config");
}

TEST(ShutdownSignalsTest, EachSignalBecomesOneRequest) {
    ASSERT_TRUE(InstallShutdownSignals());
    EXPECT_GE(ShutdownSignalFd(), 0);
    EXPECT_FALSE(TakeShutdownRequest());
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        raise(signal);  // would end the process without the handler
        EXPECT_TRUE(TakeShutdownRequest()) << signal;
        EXPECT_FALSE(TakeShutdownRequest()) << signal;
    }
}

}  // namespace
}  // namespace lumetra
