#pragma once
// The player's settings and its start-with-Windows entry in the current user's registry.
//
// Settings: REG_DWORD values under the key kSettingsKey of HKEY_CURRENT_USER (the key every
// player of the product family shares), named as in shell/Settings.h. A read opens the
// key, creating it when missing, and reads at most 4 bytes over the default without looking
// at the stored type (a 4-byte string reads as the number of its bytes; a shorter value
// replaces only its own bytes of the default); a missing or longer value or a key that cannot
// be opened gives the default. Registry failures are silent: reads give defaults, writes are
// skipped (and report false).
//
// Autorun: the REG_SZ value "Lumetra" under the key kRunKey of HKEY_CURRENT_USER, holding
// the executable's full path in quotation marks and " -d" (which makes the started player
// wait 5 seconds for the desktop).

#include <string>
#include <string_view>

#include "shell/Settings.h"

namespace lumetra {

inline constexpr std::string_view kSettingsKey = "Software\\Quillfern\\Lumetra Maker\\";
inline constexpr std::string_view kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run\\";
inline constexpr std::string_view kRunValueName = "Lumetra";

// "\"<exePath>\" -d"
std::string AutorunCommand(std::string_view exePath);
// Whether a Run value's data starts this executable: its path occurs after the first
// character (EnableAutorun writes it at the second, after the quotation mark).
bool AutorunCommandNames(std::string_view command, std::string_view exePath);

class RegistrySettings : public Settings {
public:
    // key is a subkey of HKEY_CURRENT_USER; tests give one of their own.
    explicit RegistrySettings(std::string key = std::string(kSettingsKey));

    bool OpenKey() override;
    uint32_t ReadSetting(std::string_view name, uint32_t defaultValue) const override;
    bool WriteSetting(std::string_view name, uint32_t value) override;

private:
    std::string key_;
};

class RegistryAutorun {
public:
    // runKey is a subkey of HKEY_CURRENT_USER; tests give one of their own.
    RegistryAutorun(std::string exePath, std::string runKey = std::string(kRunKey));

    bool IsAutorunEnabled() const;
    bool EnableAutorun();
    // False when the value is left behind.
    bool DisableAutorun();

private:
    std::string exePath_;
    std::string runKey_;
};

}  // namespace lumetra
