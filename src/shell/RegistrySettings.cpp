#include "shell/RegistrySettings.h"

#include <cstring>

#include "platform/posix/UserRegistry.h"

namespace lumetra {
namespace {

// What a Run value may hold for the autorun check: far more than any path. (A fixed buffer of
// 260 characters would take a longer path, once written, for a missing entry.)
constexpr size_t kMaxRunCommandBytes = 64 * 1024;

}  // namespace

std::string AutorunCommand(std::string_view exePath) {
    return "\"" + std::string(exePath) + "\" -d";
}

bool AutorunCommandNames(std::string_view command, std::string_view exePath) {
    if (exePath.empty()) return false;
    const size_t at = command.find(exePath);
    return at != std::string_view::npos && at > 0;
}

RegistrySettings::RegistrySettings(std::string key) : key_(std::move(key)) {}

bool RegistrySettings::OpenKey() {
    return UserRegistryKey::OpenOrCreate(key_).has_value();
}

uint32_t RegistrySettings::ReadSetting(std::string_view name, uint32_t defaultValue) const {
    const auto key = UserRegistryKey::OpenOrCreate(key_);
    if (!key) return defaultValue;
    const auto data = key->ReadData(name, sizeof(uint32_t));
    if (!data) return defaultValue;
    // The stored bytes over the default's, whatever the stored type (little-endian, as the
    // registry keeps a REG_DWORD).
    uint8_t bytes[sizeof(uint32_t)];
    for (size_t i = 0; i < sizeof(bytes); ++i) bytes[i] = uint8_t(defaultValue >> (8 * i));
    std::memcpy(bytes, data->data(), data->size());
    uint32_t value = 0;
    for (size_t i = 0; i < sizeof(bytes); ++i) value |= uint32_t(bytes[i]) << (8 * i);
    return value;
}

bool RegistrySettings::WriteSetting(std::string_view name, uint32_t value) {
    auto key = UserRegistryKey::OpenOrCreate(key_);
    return key && key->WriteDword(name, value);
}

RegistryAutorun::RegistryAutorun(std::string exePath, std::string runKey)
    : exePath_(std::move(exePath)), runKey_(std::move(runKey)) {}

bool RegistryAutorun::IsAutorunEnabled() const {
    const auto key = UserRegistryKey::OpenOrCreate(runKey_);
    if (!key) return false;
    const auto command = key->ReadString(kRunValueName, kMaxRunCommandBytes);
    return command && AutorunCommandNames(*command, exePath_);
}

bool RegistryAutorun::EnableAutorun() {
    if (exePath_.empty()) return false;
    auto key = UserRegistryKey::OpenOrCreate(runKey_);
    return key && key->WriteString(kRunValueName, AutorunCommand(exePath_));
}

bool RegistryAutorun::DisableAutorun() {
    auto key = UserRegistryKey::OpenOrCreate(runKey_);
    return key && key->DeleteValue(kRunValueName);
}

}  // namespace lumetra
