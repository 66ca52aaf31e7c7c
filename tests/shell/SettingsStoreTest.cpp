#include "shell/SettingsStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <set>
#include <thread>

#include "support/TempDir.h"
#include "shell/FramePacer.h"

namespace lumetra {
namespace {

using test::ReadText;
using test::TempDir;
using test::WriteText;

class SettingsStoreTest : public ::testing::Test {
protected:
    std::string KeyDir() const { return dir / "Quillfern/Lumetra Maker"; }
    std::string FilePath() const { return KeyDir() + "/settings"; }
    TempDir dir;
};

TEST_F(SettingsStoreTest, DefaultsOnAMachineWithoutTheFile) {
    SettingsStore store(KeyDir());
    ASSERT_TRUE(store.OpenKey());
    EXPECT_TRUE(std::filesystem::is_directory(KeyDir()));
    EXPECT_EQ(store.ReadShowDialog(), 1u);
    EXPECT_EQ(FramePeriodMs(store.GetSleepTime()), 30u);
    EXPECT_EQ(store.GetPicPos(), 2u);  // Fill
    EXPECT_EQ(store.GetSoundVolume(), 100u);
    EXPECT_TRUE(store.GetMute());
    EXPECT_FALSE(store.GetIconSmoothing());
    EXPECT_FALSE(std::filesystem::exists(FilePath())) << "reading must not write";
}

TEST_F(SettingsStoreTest, DefaultDirectoryFollowsXdgConfigHome) {
    test::ScopedEnv config("XDG_CONFIG_HOME", dir.Path());
    test::ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(SettingsStore::DefaultDirectory(), KeyDir());
    test::ScopedEnv relative("XDG_CONFIG_HOME", "relative/dir");  // not absolute: ignored
    EXPECT_EQ(SettingsStore::DefaultDirectory(), "/home/someone/.config/Quillfern/Lumetra Maker");
}

TEST_F(SettingsStoreTest, EveryValueSurvivesARestartUnderItsExactName) {
    {
        SettingsStore store(KeyDir());
        ASSERT_TRUE(store.SetSleepTime(2));
        ASSERT_TRUE(store.SetPicPos(0));
        ASSERT_TRUE(store.SetSoundVolume(40));
        ASSERT_TRUE(store.SetMute(false));
        ASSERT_TRUE(store.SetIconSmoothing(true));
        ASSERT_TRUE(store.WriteShowDialog(0));
    }
    SettingsStore restarted(KeyDir());
    EXPECT_EQ(restarted.GetSleepTime(), 2u);
    EXPECT_EQ(restarted.GetPicPos(), 0u);
    EXPECT_EQ(restarted.GetSoundVolume(), 40u);
    EXPECT_FALSE(restarted.GetMute());
    EXPECT_TRUE(restarted.GetIconSmoothing());
    EXPECT_EQ(restarted.ReadShowDialog(), 0u);
    EXPECT_EQ(ReadText(FilePath()),
              "\"Sleep time\"=2\n\"PicPos\"=0\n\"Sound Volume\"=40\n\"Mute\"=0\n"
              "\"Icon smoothing\"=1\nShow dialog=0\n");
}

TEST_F(SettingsStoreTest, AValueIsReadOnceAndWrittenThrough) {
    SettingsStore first(KeyDir());
    EXPECT_EQ(first.GetPicPos(), 2u);
    SettingsStore other(KeyDir());
    ASSERT_TRUE(other.SetPicPos(1));
    EXPECT_EQ(first.GetPicPos(), 2u)
        << "a change by another player after the first use is not seen";
    EXPECT_EQ(SettingsStore(KeyDir()).GetPicPos(), 1u);
}

TEST_F(SettingsStoreTest, ADamagedFileFallsBackOnlyForWhatItCannotRead) {
    // A truncated write of an older program, a stray line, CRLF ends and a value too big.
    const std::string damaged =
        "\"Sleep time\"=2\r\n"
        "garbage \x01\xff line\n"
        "\"PicPos\"=\n"
        "\"Mute\"=0x0\n"
        "\"Sound Volume\"=4294967296\n"
        "\"Icon smoothing\"=1\n"
        "\"Sound Vol";
    WriteText(FilePath(), damaged);
    SettingsStore store(KeyDir());
    EXPECT_EQ(store.GetSleepTime(), 2u);
    EXPECT_EQ(store.GetPicPos(), 2u);
    EXPECT_FALSE(store.GetMute());
    EXPECT_EQ(store.GetSoundVolume(), 100u);
    EXPECT_TRUE(store.GetIconSmoothing());

    // Writing one value replaces its own line and keeps every other byte.
    ASSERT_TRUE(store.SetPicPos(1));
    EXPECT_EQ(ReadText(FilePath()),
              "\"Sleep time\"=2\r\n"
              "garbage \x01\xff line\n"
              "\"PicPos\"=1\n"
              "\"Mute\"=0x0\n"
              "\"Sound Volume\"=4294967296\n"
              "\"Icon smoothing\"=1\n"
              "\"Sound Vol\n");
}

TEST(SettingsTextTest, ReplacesTheFirstLineOfTheNameAndDropsRepeats) {
    struct Case {
        std::string text, expected;
    } cases[] = {
        {"", "\"Mute\"=0\n"},
        {"a=1", "a=1\n\"Mute\"=0\n"},
        {"\"Mute\"=1\nx\n\"Mute\"=junk\n", "\"Mute\"=0\nx\n"},
        {"Mute=1\n", "Mute=1\n\"Mute\"=0\n"},  // the quotation marks are part of the name
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithSettingValue(c.text, "\"Mute\"", 0), c.expected) << c.text;
    // The last readable line wins when a name repeats.
    EXPECT_EQ(FindSettingValue("\"Mute\"=1\n\"Mute\"=0\n\"Mute\"=x\n", "\"Mute\""), 0u);
}

TEST_F(SettingsStoreTest, AFileThatCannotBeReadIsNeverWrittenOver) {
    std::filesystem::create_directories(FilePath());  // a directory where the file should be
    SettingsStore store(KeyDir());
    EXPECT_EQ(store.GetSoundVolume(), 100u);
    EXPECT_FALSE(store.SetSoundVolume(10));
    EXPECT_EQ(store.GetSoundVolume(), 10u) << "the cache keeps the value for this run";
    EXPECT_TRUE(std::filesystem::is_directory(FilePath()));
}

// Only a stored 1 spans the monitors; anything else (missing, damaged, out of range) plays one
// scene on each, as the player always did.
TEST_F(SettingsStoreTest, SpanningIsReadAsOneSceneOnEachUnlessExactlyOne) {
    const std::pair<const char*, bool> cases[] = {
        {"", false},
        {"\"Span monitors\"=0\n", false},
        {"\"Span monitors\"=1\n", true},
        {"\"Span monitors\"=0x1\n", true},
        {"\"Span monitors\"=2\n", false},
        {"\"Span monitors\"=4294967295\n", false},
        {"\"Span monitors\"=yes\n", false},
        {"\"Span monitors\"=\n", false},
        {"Span monitors=1\n", false},  // without its quotation marks it is another name
    };
    std::filesystem::create_directories(KeyDir());
    for (const auto& [text, span] : cases) {
        SCOPED_TRACE(text);
        WriteText(FilePath(), text);
        EXPECT_EQ(SettingsStore(KeyDir()).ReadSpanMonitors(), span);
    }
}

TEST_F(SettingsStoreTest, OutOfRangeValuesAreClampedWhereUsedAndKeptAsStored) {
    WriteText(FilePath(), "\"Sleep time\"=7\n\"PicPos\"=5\n\"Sound Volume\"=250\n");
    SettingsStore store(KeyDir());
    EXPECT_EQ(store.GetSleepTime(), 7u);
    EXPECT_EQ(FramePeriodMs(store.GetSleepTime()), 60u);
    EXPECT_EQ(ClampPicPos(store.GetPicPos()), 2u);
    EXPECT_EQ(ClampSoundVolume(store.GetSoundVolume()), 100u);
    EXPECT_EQ(ReadText(FilePath()), "\"Sleep time\"=7\n\"PicPos\"=5\n\"Sound Volume\"=250\n");
}

// Two players writing different values at the same moment: each read-change-write happens
// under the key's lock, so neither overwrites the other's last value with an older one.
TEST_F(SettingsStoreTest, TwoPlayersWritingAtOnceLoseNothing) {
    constexpr int kWrites = 150;
    auto writer = [&](std::string_view name, std::string_view other) {
        SettingsStore store(KeyDir());
        for (int i = 1; i <= kWrites; ++i) {
            if (!store.WriteSetting(name, i)) _exit(1);
            // The other player's value only ever grows: seeing it shrink means a lost write.
            static uint32_t seen = 0;
            uint32_t now = store.ReadSetting(other, 0);
            if (now < seen) _exit(2);
            seen = now;
        }
        _exit(0);
    };
    pid_t a = fork();
    if (a == 0) writer(kSoundVolumeName, kPicPosName);
    pid_t b = fork();
    if (b == 0) writer(kPicPosName, kSoundVolumeName);
    for (pid_t child : {a, b}) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    }
    SettingsStore store(KeyDir());
    EXPECT_EQ(store.GetSoundVolume(), uint32_t(kWrites));
    EXPECT_EQ(store.GetPicPos(), uint32_t(kWrites));
    for (const auto& entry : std::filesystem::directory_iterator(KeyDir())) {
        std::string name = entry.path().filename();
        EXPECT_TRUE(name == "settings" || name == "settings.lock") << "left behind: " << name;
    }
}

// The files in the key's folder besides the settings and the lock.
std::set<std::string> OtherFiles(const std::string& keyDir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(keyDir)) {
        std::string name = entry.path().filename();
        if (name != "settings" && name != "settings.lock") names.insert(name);
    }
    return names;
}

// Players killed in the middle of a write leave temporary files beside the settings; the
// next player removes them when it opens the key, and any write does too. Other files stay.
TEST_F(SettingsStoreTest, TemporaryFilesOfKilledWritersAreRemovedAtTheNextOpenAndWrite) {
    WriteText(FilePath(), "\"Mute\"=0\n");
    WriteText(KeyDir() + "/settings.Ab3dEf", "\"Mute\"=");  // left by earlier versions
    WriteText(KeyDir() + "/settings.backup", "\"Mute\"=0\n");
    WriteText(KeyDir() + "/notes.tmp-Ab3dEf", "mine");
    const std::set<std::string> kept = {"settings.backup", "notes.tmp-Ab3dEf"};

    for (int i = 0; i < 40; ++i) {
        const pid_t writer = fork();
        if (writer == 0) {
            SettingsStore store(KeyDir());
            for (uint32_t v = 0;; ++v) store.SetSoundVolume(v % 100);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200 + 97 * i));
        kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);
    }
    SettingsStore opened(KeyDir());
    ASSERT_TRUE(opened.OpenKey());
    EXPECT_EQ(OtherFiles(KeyDir()), kept);
    EXPECT_EQ(opened.GetMute(), false) << "the settings survive every kill";

    WriteText(KeyDir() + "/settings.tmp-Zz9y8x", "\"Mute\"=");
    EXPECT_TRUE(opened.SetMute(true));
    EXPECT_EQ(OtherFiles(KeyDir()), kept);
}

// A write replaces the file: it keeps the permissions the user gave it, and a new file is
// the user's alone.
TEST_F(SettingsStoreTest, WritesKeepTheFilesPermissions) {
    for (const auto mode : {0644, 0640, 0600, 0444}) {
        SCOPED_TRACE(mode);
        WriteText(FilePath(), "\"Mute\"=1\n");
        std::filesystem::permissions(FilePath(), std::filesystem::perms(mode));
        SettingsStore store(KeyDir());
        ASSERT_TRUE(store.SetMute(false));
        EXPECT_EQ(std::filesystem::status(FilePath()).permissions(), std::filesystem::perms(mode));
        EXPECT_EQ(ReadText(FilePath()), "\"Mute\"=0\n");
    }
    std::filesystem::remove(FilePath());
    SettingsStore store(KeyDir());
    ASSERT_TRUE(store.SetMute(false));
    EXPECT_EQ(std::filesystem::status(FilePath()).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// A link at the lock's path is not followed (it would make or lock the file it points at):
// it is replaced by a lock file, and writes go on.
TEST_F(SettingsStoreTest, ALinkAtTheLockIsReplacedNotFollowed) {
    const std::string lockPath = KeyDir() + "/settings.lock";
    for (const bool targetExists : {false, true}) {
        SCOPED_TRACE(targetExists);
        TempDir elsewhere;
        const std::string target = elsewhere / "target";
        if (targetExists) WriteText(target, "someone's file");
        std::filesystem::create_directories(KeyDir());
        std::filesystem::remove(lockPath);
        std::filesystem::create_symlink(target, lockPath);

        SettingsStore store(KeyDir());
        EXPECT_TRUE(store.SetSoundVolume(targetExists ? 40 : 30));
        EXPECT_EQ(SettingsStore(KeyDir()).GetSoundVolume(), targetExists ? 40u : 30u);
        EXPECT_FALSE(std::filesystem::is_symlink(lockPath));
        EXPECT_TRUE(std::filesystem::is_regular_file(lockPath));
        if (targetExists) {
            EXPECT_EQ(ReadText(target), "someone's file");
        } else {
            EXPECT_FALSE(std::filesystem::exists(target));
        }
    }
}

}  // namespace
}  // namespace lumetra
