#include "shell/SettingsStore.h"

#include <charconv>

#include "platform/posix/FileLock.h"
#include "platform/posix/Files.h"
#include "platform/posix/UserPaths.h"

namespace lumetra {
namespace {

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

}  // namespace lumetra
