// The system layer under the settings, the autostart entry, the document tool and the
// player's loop: what its reads and writes report, the executable's path, the signals, the
// private folders and what killed processes leave behind.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "platform/posix/Files.h"
#include "platform/posix/PrivateFolder.h"
#include "platform/posix/Processes.h"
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

TEST(ReplaceFileAtomicallyTest, LeftoversAreOnlyItsOwnTemporaryFilesOfThatFile) {
    TempDir dir;
    struct Case {
        const char* name;
        bool leftover;
    } cases[] = {
        {"settings.tmp-Ab3dEf", true},
        {"settings.tmp-abcdef", true},
        {"settings.Ab3dEf", true},  // the earlier temporary name
        {"settings.x9yzab", true},
        {"settings.backup", false},  // a lower-case word: somebody's copy
        {"settings.lock", false},
        {"settings", false},
        {"settings.tmp-Ab3dEf7", false},
        {"settings.tmp-Ab3", false},
        {"settings.tmp-Ab.dEf", false},
        {"settings.Ab3dE", false},
        {"settingsXAb3dEf", false},
        {"other.tmp-Ab3dEf", false},
        {"other.Ab3dEf", false},
    };
    for (const Case& c : cases) WriteText(dir / c.name, "x");
    fs::create_directory(dir / "settings.tmp-Folder");
    fs::create_symlink(dir / "settings", dir / "settings.tmp-Link00");

    std::vector<std::string> expected;
    for (const Case& c : cases) {
        if (c.leftover) expected.push_back(dir / c.name);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(LeftoverReplacements(dir / "settings"), expected);

    // Its own temporary file is named so while it writes, and gone afterwards.
    ASSERT_TRUE(ReplaceFileAtomically(dir / "settings", "whole"));
    EXPECT_EQ(LeftoverReplacements(dir / "settings"), expected);
}

TEST(FilePermissionsTest, ReadsTheBitsOfRegularFilesThroughLinks) {
    TempDir dir;
    WriteText(dir / "file", "x");
    fs::permissions(dir / "file", fs::perms(0640));
    fs::create_symlink(dir / "file", dir / "link");
    EXPECT_EQ(FilePermissions(dir / "file"), fs::perms(0640));
    EXPECT_EQ(FilePermissions(dir / "link"), fs::perms(0640));
    EXPECT_EQ(FilePermissions(dir / "missing"), std::nullopt);
    EXPECT_EQ(FilePermissions(dir.Path()), std::nullopt);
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

// Each signal in a child of its own, as the handlers are process-wide and a second signal
// ends the process: the first becomes one request; the second, even after the first was taken
// (a player stuck in its shutdown), ends the process by its default action.
TEST(ShutdownSignalsTest, TheFirstSignalIsARequestAndTheSecondEndsTheProcess) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (!InstallShutdownSignals() || ShutdownSignalFd() < 0 || TakeShutdownRequest()) _exit(2);
            raise(signal);  // would end the process without the handler
            if (!TakeShutdownRequest() || TakeShutdownRequest()) _exit(3);
            raise(signal);
            _exit(4);  // still here: the second signal did not end it
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), signal);
    }
}

// The id of a process that has ended (a child that exited and was reaped).
int EndedProcessId() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return static_cast<int>(child);
}

TEST(PrivateFolderTest, TheNameRecordsTheProcessAndRemoveAllNowTakesEveryFolder) {
    TempDir temp;
    test::ScopedEnv tmpdir("TMPDIR", temp.Path());
    const uint8_t bytes[] = {1, 2, 3};
    std::string error;
    PrivateFolder first, second, unused;
    ASSERT_TRUE(first.Create("lumetra-test", error)) << error;
    ASSERT_TRUE(second.Create("lumetra-test", error)) << error;
    ASSERT_EQ(first.WriteNewFile("a.mp3", bytes, error), PrivateFolder::Write::Done) << error;
    ASSERT_EQ(second.WriteNewFile("b.mp3", bytes, error), PrivateFolder::Write::Done) << error;
    const std::string name = first.Path().filename().string();
    const std::string start = "lumetra-test-" + std::to_string(CurrentProcessId()) + "-";
    EXPECT_EQ(name.substr(0, start.size()), start);
    EXPECT_EQ(name.size(), start.size() + 6);

    PrivateFolder::RemoveAllNow();  // as an ending that skips destructors does
    EXPECT_TRUE(fs::is_empty(temp.Path()));
    EXPECT_FALSE(first.IsCreated());
    EXPECT_EQ(first.WriteNewFile("c.mp3", bytes, error), PrivateFolder::Write::Failed);
}

// Folders that ended processes left are removed; anything that may belong to a running
// process, to another user, or is not such a folder at all, is left as it is.
TEST(PrivateFolderTest, RemoveStaleTakesOnlyThisUsersFoldersOfEndedProcesses) {
    TempDir temp, outside;
    test::ScopedEnv tmpdir("TMPDIR", temp.Path());
    const std::string dead = std::to_string(EndedProcessId());
    ASSERT_FALSE(IsProcessRunning(std::stoi(dead)));
    ASSERT_TRUE(IsProcessRunning(static_cast<int>(getppid())));
    WriteText(outside / "kept/file", "not ours to remove");

    struct Case {
        std::string name;
        enum { Folder, File, Link } kind;
        bool removed;
    };
    const std::vector<Case> cases = {
        {"lumetra-x-" + dead + "-Ab3dEf", Case::Folder, true},
        {"lumetra-x-" + dead + "-zzzzzz", Case::Folder, true},
        {"lumetra-x-" + std::to_string(CurrentProcessId()) + "-Ab3dEf", Case::Folder, false},
        {"lumetra-x-" + std::to_string(getppid()) + "-Ab3dEf", Case::Folder, false},
        {"lumetra-x-" + dead + "-Ab3dEf7", Case::Folder, false},  // not a mkdtemp name
        {"lumetra-x-" + dead + "-Ab3d", Case::Folder, false},
        {"lumetra-x-0-Ab3dEf", Case::Folder, false},
        {"lumetra-x-Ab3dEf", Case::Folder, false},  // records no process
        {"lumetra-xy-" + dead + "-Ab3dEf", Case::Folder, false},
        {"other-" + dead + "-Ab3dEf", Case::Folder, false},
        {"lumetra-x-" + dead + "-File00", Case::File, false},
        {"lumetra-x-" + dead + "-Link00", Case::Link, false},
    };
    for (const Case& c : cases) {
        const std::string path = temp / c.name;
        if (c.kind == Case::Folder) WriteText(path + "/music.mp3", "music");
        if (c.kind == Case::File) WriteText(path, "file");
        if (c.kind == Case::Link) fs::create_directory_symlink(outside / "kept", path);
    }
    // Another user's folder of an ended process (only root can make one).
    const std::string foreign = "lumetra-x-" + dead + "-Other1";
    if (geteuid() == 0) {
        WriteText(temp / foreign + "/music.mp3", "music");
        ASSERT_EQ(chown((temp / foreign).c_str(), 65534, 65534), 0);
    }

    EXPECT_EQ(PrivateFolder::RemoveStale("lumetra-x"), 2);
    for (const Case& c : cases) {
        EXPECT_EQ(fs::exists(fs::symlink_status(temp / c.name)), !c.removed) << c.name;
    }
    EXPECT_EQ(ReadText(outside / "kept/file"), "not ours to remove");
    if (geteuid() == 0) {
        EXPECT_TRUE(fs::exists(temp / foreign + "/music.mp3"));
    }
}

}  // namespace
}  // namespace lumetra
