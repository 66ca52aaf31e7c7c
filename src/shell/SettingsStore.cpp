#include "shell/SettingsStore.h"

#include <algorithm>
#include <charconv>

#include "platform/posix/FileLock.h"
#include "platform/posix/Files.h"
#include "platform/posix/UserPaths.h"

namespace lumetra {
namespace {

struct SlotInfo {
    std::string_view name;
    uint32_t defaultValue;
};

constexpr SlotInfo kSlots[] = {{kSleepTimeName, kSleepTimeDefault},
                               {kPicPosName, kPicPosDefault},
                               {kSoundVolumeName, kSoundVolumeDefault},
                               {kMuteName, kMuteDefault},
                               {kIconSmoothingName, kIconSmoothingDefault}};

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::optional<uint32_t> ParseValue(std::string_view text) {
    text = Trim(text);
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    uint32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return {};
    return value;
}

// Calls f(line, nameMatches) for every line (without its '\n').
template <class F>
void ForEachLine(std::string_view text, std::string_view name, F f) {
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        size_t equals = line.rfind('=');
        f(line, equals != std::string_view::npos && line.substr(0, equals) == name);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

}  // namespace

uint32_t ClampSleepTime(uint32_t sleepTime) {
    return std::min<uint32_t>(sleepTime, 2);
}
uint32_t ClampPicPos(uint32_t picPos) {
    return std::min<uint32_t>(picPos, 2);
}
uint32_t ClampSoundVolume(uint32_t volume) {
    return std::min<uint32_t>(volume, 100);
}

std::optional<uint32_t> FindSettingValue(std::string_view text, std::string_view name) {
    std::optional<uint32_t> found;
    ForEachLine(text, name, [&](std::string_view line, bool matches) {
        if (!matches) return;
        if (auto value = ParseValue(line.substr(name.size() + 1))) found = value;
    });
    return found;
}

std::string WithSettingValue(std::string_view text, std::string_view name, uint32_t value) {
    std::string newLine = std::string(name) + "=" + std::to_string(value) + "\n";
    std::string out;
    out.reserve(text.size() + newLine.size());
    bool written = false;
    ForEachLine(text, name, [&](std::string_view line, bool matches) {
        if (!matches) {
            out.append(line).push_back('\n');
        } else if (!written) {
            out += newLine;
            written = true;
        }
    });
    if (!written) out += newLine;
    return out;
}

SettingsStore::SettingsStore(std::string directory)
    : directory_(std::move(directory)),
      filePath_(directory_ + "/settings"),
      lockPath_(directory_ + "/settings.lock") {}

std::string SettingsStore::DefaultDirectory() {
    std::string home = UserConfigHome();
    return home.empty() ? std::string() : home + "/Quillfern/Lumetra Maker";
}

bool SettingsStore::OpenKey() {
    if (directory_.empty() || !MakeDirectories(directory_)) return false;
    // Writers killed in the middle of a write leave their temporary files; they go here and
    // at every write. Only under the lock, which no writer at work is without; and only when
    // there are some, so that a start-up without them writes nothing.
    if (!LeftoverReplacements(filePath_).empty()) {
        FileLock lock(lockPath_);
        if (lock.Held()) RemoveLeftovers();
    }
    return true;
}

void SettingsStore::RemoveLeftovers() {
    for (const std::string& file : LeftoverReplacements(filePath_)) RemoveFile(file);
}

uint32_t SettingsStore::ReadSetting(std::string_view name, uint32_t defaultValue) const {
    // No lock: the file is only ever replaced whole, so a read sees one complete version.
    std::string text;
    if (ReadWholeFile(filePath_, &text) != FileRead::Ok) return defaultValue;
    return FindSettingValue(text, name).value_or(defaultValue);
}

bool SettingsStore::WriteSetting(std::string_view name, uint32_t value) {
    if (!OpenKey()) return false;
    // The file itself is replaced by rename, so the lock is on a file of its own.
    FileLock lock(lockPath_);
    if (!lock.Held()) return false;
    RemoveLeftovers();
    std::string text;
    // A file we cannot read is kept as it is rather than replaced by one line.
    if (ReadWholeFile(filePath_, &text) == FileRead::Failed) return false;
    // The user's permissions stay; a new file is the user's alone.
    const auto perms = FilePermissions(filePath_).value_or(kPrivateFile);
    return ReplaceFileAtomically(filePath_, WithSettingValue(text, name, value), perms);
}

uint32_t SettingsStore::Get(Slot slot) {
    if (!cache_[slot]) cache_[slot] = ReadSetting(kSlots[slot].name, kSlots[slot].defaultValue);
    return *cache_[slot];
}

bool SettingsStore::Set(Slot slot, uint32_t value) {
    cache_[slot] = value;
    return WriteSetting(kSlots[slot].name, value);
}

uint32_t SettingsStore::GetSleepTime() {
    return Get(SleepTime);
}
bool SettingsStore::SetSleepTime(uint32_t sleepTime) {
    return Set(SleepTime, sleepTime);
}
uint32_t SettingsStore::GetPicPos() {
    return Get(PicPos);
}
bool SettingsStore::SetPicPos(uint32_t picPos) {
    return Set(PicPos, picPos);
}
uint32_t SettingsStore::GetSoundVolume() {
    return Get(SoundVolume);
}
bool SettingsStore::SetSoundVolume(uint32_t volume) {
    return Set(SoundVolume, volume);
}
bool SettingsStore::GetMute() {
    return Get(Mute) != 0;
}
bool SettingsStore::SetMute(bool mute) {
    return Set(Mute, mute ? 1 : 0);
}
bool SettingsStore::GetIconSmoothing() {
    return Get(IconSmoothing) != 0;
}
bool SettingsStore::SetIconSmoothing(bool smoothing) {
    return Set(IconSmoothing, smoothing ? 1 : 0);
}

}  // namespace lumetra
