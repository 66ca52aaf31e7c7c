// The settings and the autorun entry in the user's registry (Windows). Each test works under
// a key of its own below HKEY_CURRENT_USER, removed afterwards, so that a run on a real
// Windows leaves the user's settings alone.
#include "shell/RegistrySettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/posix/Processes.h"
#include "platform/posix/UserRegistry.h"

namespace lumetra {
namespace {

// SetUp asserts the tree is gone before each test, so a stale key from an earlier run cannot feed
// it. TearDown removes whatever the test made.
class RegistrySettingsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(DeleteUserRegistryTree(root_)); }
    void TearDown() override { EXPECT_TRUE(DeleteUserRegistryTree(root_)); }

    UserRegistryKey Key(const std::string& subkey) {
        auto key = UserRegistryKey::OpenOrCreate(subkey);
        EXPECT_TRUE(key.has_value());
        return std::move(*key);
    }

    // The process id keeps two runs of the suite at the same time apart.
    const std::string root_ =
        "Software\\Quillfern\\Lumetra Test " + std::to_string(CurrentProcessId());
    const std::string settingsKey_ = root_ + "\\Lumetra Maker\\";
    const std::string runKey_ = root_ + "\\Run\\";
};

TEST_F(RegistrySettingsTest, AMachineWithoutTheKeyGetsItAndTheDefaults) {
    RegistrySettings settings(settingsKey_);
    ASSERT_TRUE(settings.OpenKey());
    EXPECT_TRUE(UserRegistryKey::OpenOrCreate(settingsKey_).has_value());
    EXPECT_EQ(settings.ReadShowDialog(), 1u);
    EXPECT_EQ(settings.GetSleepTime(), 1u);  // 30 ms frames
    EXPECT_EQ(settings.GetPicPos(), 2u);     // Fill
    EXPECT_EQ(settings.GetSoundVolume(), 100u);
    EXPECT_TRUE(settings.GetMute());
    EXPECT_FALSE(settings.GetIconSmoothing());
}

TEST_F(RegistrySettingsTest, EveryValueIsAFourByteNumberUnderItsExactName) {
    {
        RegistrySettings settings(settingsKey_);
        EXPECT_TRUE(settings.SetSleepTime(2));
        EXPECT_TRUE(settings.SetPicPos(0));
        EXPECT_TRUE(settings.SetSoundVolume(35));
        EXPECT_TRUE(settings.SetMute(false));
        EXPECT_TRUE(settings.SetIconSmoothing(true));
        EXPECT_TRUE(settings.WriteShowDialog(0));
    }
    // Five names carry their quotation marks as part of the name, and Show dialog does not. Every
    // value here is under 256, so its four little-endian bytes are the value followed by three
    // zeros.
    const std::pair<std::string, uint32_t> expected[] = {
        {"\"Sleep time\"", 2}, {"\"PicPos\"", 0},         {"\"Sound Volume\"", 35},
        {"\"Mute\"", 0},       {"\"Icon smoothing\"", 1}, {"Show dialog", 0}};
    auto key = Key(settingsKey_);
    for (const auto& [name, value] : expected) {
        auto data = key.ReadData(name, 64);
        ASSERT_TRUE(data.has_value()) << name;
        EXPECT_EQ(*data, (std::vector<uint8_t>{uint8_t(value), 0, 0, 0})) << name;
    }
    // A new instance reads what the first one wrote, which shows the values reached the key and
    // not just a cache.
    RegistrySettings restarted(settingsKey_);
    EXPECT_EQ(restarted.GetSleepTime(), 2u);
    EXPECT_EQ(restarted.GetSoundVolume(), 35u);
    EXPECT_TRUE(restarted.GetIconSmoothing());
    EXPECT_EQ(restarted.ReadShowDialog(), 0u);
}

TEST_F(RegistrySettingsTest, StoredBytesAreReadOverTheDefaultWhateverTheirType) {
    auto key = Key(settingsKey_);
    // "AB" in UTF-16 without its zero would be 4 bytes; "A" with its zero is 4 bytes too.
    ASSERT_TRUE(key.WriteString("\"PicPos\"", "A"));
    ASSERT_TRUE(key.WriteString("\"Sleep time\"", "a longer string"));
    RegistrySettings settings(settingsKey_);
    EXPECT_EQ(settings.GetPicPos(), uint32_t('A'));  // 41 00 00 00
    // A longer string, whose stored bytes are not four long, leaves the default in place.
    EXPECT_EQ(settings.GetSleepTime(), kSleepTimeDefault);
    // Out-of-range values are used as stored; the clamp is where they are used.
    ASSERT_TRUE(key.WriteDword("\"Sound Volume\"", 500));
    EXPECT_EQ(settings.GetSoundVolume(), 500u);
    EXPECT_EQ(ClampSoundVolume(settings.GetSoundVolume()), 100u);
}

TEST_F(RegistrySettingsTest, AValueIsReadOnceAndWrittenThrough) {
    RegistrySettings settings(settingsKey_);
    EXPECT_EQ(settings.GetPicPos(), 2u);
    ASSERT_TRUE(Key(settingsKey_).WriteDword("\"PicPos\"", 1));
    // The first Get cached 2, so the change written straight to the key is not seen. A Set writes
    // through, and a new instance reads the new value.
    EXPECT_EQ(settings.GetPicPos(), 2u);  // another process's change is not seen
    EXPECT_TRUE(settings.SetPicPos(0));
    EXPECT_EQ(RegistrySettings(settingsKey_).GetPicPos(), 0u);
}

TEST(AutorunCommandTest, NamesTheExecutableOnlyAfterTheFirstCharacter) {
    const std::string exe = "C:\\Program Files\\Lumetra\\lumetra.exe";
    EXPECT_EQ(AutorunCommand(exe), "\"" + exe + "\" -d");
    const struct {
        std::string command;
        bool names;
    } cases[] = {
        {AutorunCommand(exe), true},
        {exe + " -d", false},  // no leading quotation mark: the path is at position 0
        {"\"C:\\Other\\lumetra.exe\" -d", false},
        {"", false},
    };
    // Only a command with the path right after a leading quotation mark names the executable. A
    // bare path, another program's path and an empty command do not.
    for (const auto& c : cases) EXPECT_EQ(AutorunCommandNames(c.command, exe), c.names) << c.command;
}

TEST_F(RegistrySettingsTest, AutorunIsTheQuotedPathWithTheWaitSwitch) {
    const std::string exe = "C:\\Program Files\\Lumetra\\lumetra.exe";
    RegistryAutorun autorun(exe, runKey_);
    EXPECT_FALSE(autorun.IsAutorunEnabled());
    ASSERT_TRUE(autorun.EnableAutorun());
    EXPECT_TRUE(autorun.IsAutorunEnabled());
    auto key = Key(runKey_);
    EXPECT_EQ(key.ReadString("Lumetra", 1024), "\"" + exe + "\" -d");
    auto data = key.ReadData("Lumetra", 1024);  // stored with its terminating zero
    ASSERT_TRUE(data.has_value());
    // The path is ASCII, so each character is one two-byte UTF-16 unit. Two more bytes hold the
    // terminating zero, giving (length + 1) × 2.
    ASSERT_EQ(data->size(), (AutorunCommand(exe).size() + 1) * 2);  // UTF-16
    EXPECT_EQ((*data)[data->size() - 2], 0);
    EXPECT_EQ((*data)[data->size() - 1], 0);

    ASSERT_TRUE(key.WriteString("Lumetra", exe + " -d"));
    // Rewritten without its leading quotation mark, the value no longer counts as this player's
    // autorun.
    EXPECT_FALSE(autorun.IsAutorunEnabled());
    ASSERT_TRUE(autorun.DisableAutorun());
    // Disabling deletes the value itself, not just its text.
    EXPECT_FALSE(key.ReadData("Lumetra", 1024).has_value());
    EXPECT_TRUE(autorun.DisableAutorun());  // nothing left to remove is no failure
}

TEST_F(RegistrySettingsTest, AutorunOfALongOrNonAsciiPathIsSeen) {
    // The first path is over 300 characters, beyond the classic 260-character Windows path limit.
    // The second has two-byte UTF-8 letters, so its character count differs from its byte count.
    const std::string paths[] = {"C:\\" + std::string(300, 'd') + "\\lumetra.exe",
                                 "C:\\Users\\Zo\xc3\xab\\B\xc3\xbc" "ro\\lumetra.exe"};
    for (const std::string& exe : paths) {
        RegistryAutorun autorun(exe, runKey_);
        ASSERT_TRUE(autorun.EnableAutorun());
        EXPECT_TRUE(autorun.IsAutorunEnabled()) << exe;
        // The stored command must match, in full, the one built from the path.
        EXPECT_EQ(Key(runKey_).ReadString("Lumetra", 4096), AutorunCommand(exe));
    }
}

}  // namespace
}  // namespace lumetra
