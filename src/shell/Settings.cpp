/*
 * Maps each cached slot to its stored name and default, and serves the typed accessors through Get
 * and Set: a slot is read once through the store's ReadSetting, then answered from the cache,
 * while Set updates the cache before writing through. The clamps cap only from above, as the
 * values are unsigned.
 */
#include "shell/Settings.h"

#include <algorithm>

namespace lumetra {
namespace {

struct SlotInfo {
    std::string_view name;
    uint32_t defaultValue;
};

// Indexed by Slot, so the rows must stay in the enum's order: SleepTime, PicPos, SoundVolume,
// Mute, IconSmoothing.
constexpr SlotInfo kSlots[] = {{kSleepTimeName, kSleepTimeDefault},
                               {kPicPosName, kPicPosDefault},
                               {kSoundVolumeName, kSoundVolumeDefault},
                               {kMuteName, kMuteDefault},
                               {kIconSmoothingName, kIconSmoothingDefault}};

}  // namespace

// A stored 7 is used as 2 (Low).
uint32_t ClampSleepTime(uint32_t sleepTime) {
    return std::min<uint32_t>(sleepTime, 2);
}
uint32_t ClampPicPos(uint32_t picPos) {
    return std::min<uint32_t>(picPos, 2);
}
uint32_t ClampSoundVolume(uint32_t volume) {
    return std::min<uint32_t>(volume, 100);
}

uint32_t Settings::Get(Slot slot) {
    // An empty slot is read once; with nothing stored, SleepTime caches its default 1 and later
    // calls never reach the store.
    if (!cache_[slot]) cache_[slot] = ReadSetting(kSlots[slot].name, kSlots[slot].defaultValue);
    return *cache_[slot];
}

bool Settings::Set(Slot slot, uint32_t value) {
    // The cache changes even when the write fails, so this process keeps the new value.
    cache_[slot] = value;
    return WriteSetting(kSlots[slot].name, value);
}

uint32_t Settings::GetSleepTime() {
    return Get(SleepTime);
}
bool Settings::SetSleepTime(uint32_t sleepTime) {
    return Set(SleepTime, sleepTime);
}
uint32_t Settings::GetPicPos() {
    return Get(PicPos);
}
bool Settings::SetPicPos(uint32_t picPos) {
    return Set(PicPos, picPos);
}
uint32_t Settings::GetSoundVolume() {
    return Get(SoundVolume);
}
bool Settings::SetSoundVolume(uint32_t volume) {
    return Set(SoundVolume, volume);
}
bool Settings::GetMute() {
    return Get(Mute) != 0;
}
bool Settings::SetMute(bool mute) {
    return Set(Mute, mute ? 1 : 0);
}
bool Settings::GetIconSmoothing() {
    return Get(IconSmoothing) != 0;
}
bool Settings::SetIconSmoothing(bool smoothing) {
    return Set(IconSmoothing, smoothing ? 1 : 0);
}

}  // namespace lumetra
