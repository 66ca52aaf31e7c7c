#pragma once
// The player's six user settings, one interface over the system's own store: a settings file
// on POSIX systems (shell/SettingsStore.h), the user's registry on Windows
// (shell/RegistrySettings.h). Every store keeps the values as 32-bit numbers under the value
// names below, which are the names the product family stores them under (five carry their
// quotation marks as part of the name, e.g. `"PicPos"`).
//
// The typed accessors cache: the first get (or set) of a value in the process reads it once,
// later gets return the cached value, and a set stores the value in the cache and writes it
// through. A change made by another process after the first use is not seen.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace lumetra {

// Value names, as stored.
inline constexpr std::string_view kShowDialogName = "Show dialog";
inline constexpr std::string_view kSleepTimeName = "\"Sleep time\"";
inline constexpr std::string_view kPicPosName = "\"PicPos\"";
inline constexpr std::string_view kSoundVolumeName = "\"Sound Volume\"";
inline constexpr std::string_view kMuteName = "\"Mute\"";
inline constexpr std::string_view kIconSmoothingName = "\"Icon smoothing\"";
// Ours (the family kept this in the desktop's own icon view): whether the player shows the
// desktop icons over its scene; uncached, like "Show dialog".
inline constexpr std::string_view kShowDesktopIconsName = "Show desktop icons";
inline constexpr uint32_t kShowDesktopIconsDefault = 1;

inline constexpr uint32_t kShowDialogDefault = 1;
inline constexpr uint32_t kSleepTimeDefault = 1;
inline constexpr uint32_t kPicPosDefault = 2;  // Fill
inline constexpr uint32_t kSoundVolumeDefault = 100;
inline constexpr uint32_t kMuteDefault = 1;  // muted
inline constexpr uint32_t kIconSmoothingDefault = 0;

// A value of this player's own beside the six (the Linux desktop's; other stores never hold
// it): how the desktop meets several monitors. 1: one scene across all of them; 0 (the
// default), and any other value: one scene on each.
inline constexpr std::string_view kSpanMonitorsName = "\"Span monitors\"";

// Stored values are used within these ranges and never rewritten because they lie outside.
uint32_t ClampSleepTime(uint32_t sleepTime);  // 0 "High", 1 "Normal", 2 "Low"
uint32_t ClampPicPos(uint32_t picPos);        // 0 Stretch, 1 Fit, 2 Fill
uint32_t ClampSoundVolume(uint32_t volume);   // 0 to 100

class Settings {
public:
    virtual ~Settings() = default;

    // Makes the store's key (folder or registry key) when missing; start-up ends when this
    // fails.
    virtual bool OpenKey() = 0;
    // Uncached access to any value; a missing or unreadable value gives defaultValue.
    virtual uint32_t ReadSetting(std::string_view name, uint32_t defaultValue) const = 0;
    // False when the value could not be written (the stored value is then unchanged).
    virtual bool WriteSetting(std::string_view name, uint32_t value) = 0;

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
    // "Span monitors" too (the windows are made once, at start-up): exactly 1 spans.
    bool ReadSpanMonitors() const { return ReadSetting(kSpanMonitorsName, 0) == 1; }

private:
    enum Slot { SleepTime, PicPos, SoundVolume, Mute, IconSmoothing, SlotCount };
    uint32_t Get(Slot slot);
    bool Set(Slot slot, uint32_t value);

    std::array<std::optional<uint32_t>, SlotCount> cache_;
};

}  // namespace lumetra
