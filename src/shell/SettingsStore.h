#pragma once
// The player's six user settings. They live in one text file shared by every player of the
// product family, "<config home>/Quillfern/Lumetra Maker/settings", one `name=value` line
// each, with the value names exactly as the family stores them (five of them carry their
// quotation marks as part of the name, e.g. `"PicPos"=2`).
//
// Each value is read from the file at its first use and cached for the life of the process;
// a set stores the value in the cache and writes it through. A write changes only its own
// line: under an exclusive lock it reads the file again, replaces that one line (lines it does
// not know are kept as they are) and renames a complete new file into place, so that two
// players writing at once lose nothing and a crash leaves the old file or the new one. A line
// that cannot be read gives that value its default and is left alone; a file that exists but
// cannot be read at all is never written over. A write keeps the file's permissions, and
// removes the temporary files that writers killed in the middle of a write left beside it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumetra {

// Value names, as stored.
inline constexpr std::string_view kShowDialogName = "Show dialog";
inline constexpr std::string_view kSleepTimeName = "\"Sleep time\"";
inline constexpr std::string_view kPicPosName = "\"PicPos\"";
inline constexpr std::string_view kSoundVolumeName = "\"Sound Volume\"";
inline constexpr std::string_view kMuteName = "\"Mute\"";
inline constexpr std::string_view kIconSmoothingName = "\"Icon smoothing\"";

inline constexpr uint32_t kShowDialogDefault = 1;
inline constexpr uint32_t kSleepTimeDefault = 1;
inline constexpr uint32_t kPicPosDefault = 2;  // Fill
inline constexpr uint32_t kSoundVolumeDefault = 100;
inline constexpr uint32_t kMuteDefault = 1;  // muted
inline constexpr uint32_t kIconSmoothingDefault = 0;

// Stored values are used within these ranges and never rewritten because they lie outside.
uint32_t ClampSleepTime(uint32_t sleepTime);  // 0 "High", 1 "Normal", 2 "Low"
uint32_t ClampPicPos(uint32_t picPos);        // 0 Stretch, 1 Fit, 2 Fill
uint32_t ClampSoundVolume(uint32_t volume);   // 0 to 100

// The value of the last line named `name` whose value is a whole number (decimal, or hex
// with 0x) that fits in 32 bits; none when there is no such line.
std::optional<uint32_t> FindSettingValue(std::string_view text, std::string_view name);
// text with the first line named `name` replaced by `name=value` (later lines of that name
// removed), or the line appended; every other line is kept byte for byte.
std::string WithSettingValue(std::string_view text, std::string_view name, uint32_t value);

class SettingsStore {
public:
    // directory is the settings key's directory; the file is "settings" inside it.
    explicit SettingsStore(std::string directory);
    // <config home>/Quillfern/Lumetra Maker
    static std::string DefaultDirectory();

    const std::string& FilePath() const { return filePath_; }

    // Creates the directory when missing (start-up ends when this fails) and removes the
    // temporary files of interrupted writes.
    bool OpenKey();

    // Uncached access to any value; a missing or unreadable value gives defaultValue.
    uint32_t ReadSetting(std::string_view name, uint32_t defaultValue) const;
    // False when the value could not be written (the file is then unchanged).
    bool WriteSetting(std::string_view name, uint32_t value);

    // Cached accessors. The getters return what is stored: clamp where the value is used.
    uint32_t GetSleepTime();
    bool SetSleepTime(uint32_t sleepTime);
    uint32_t GetPicPos();
    bool SetPicPos(uint32_t picPos);
    uint32_t GetSoundVolume();
    bool SetSoundVolume(uint32_t volume);
    bool GetMute();
    bool SetMute(bool mute);  // stored as 0 or 1
    bool GetIconSmoothing();
    bool SetIconSmoothing(bool smoothing);  // stored as 0 or 1

    // "Show dialog" is read once at start-up and written by the dialog, uncached.
    uint32_t ReadShowDialog() const { return ReadSetting(kShowDialogName, kShowDialogDefault); }
    bool WriteShowDialog(uint32_t show) { return WriteSetting(kShowDialogName, show); }

private:
    enum Slot { SleepTime, PicPos, SoundVolume, Mute, IconSmoothing, SlotCount };
    uint32_t Get(Slot slot);
    void RemoveLeftovers();  // holding the lock
    bool Set(Slot slot, uint32_t value);

    std::string directory_;
    std::string filePath_;
    std::string lockPath_;
    std::array<std::optional<uint32_t>, SlotCount> cache_;
};

}  // namespace lumetra
