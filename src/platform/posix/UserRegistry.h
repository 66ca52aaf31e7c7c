#pragma once
// The current user's registry (HKEY_CURRENT_USER), where the player keeps its settings and
// its start-with-the-session entry on Windows. Only the Windows system library
// (platform/win32) implements it: POSIX systems keep those in files (shell/SettingsStore.h,
// shell/Autostart.h). Key paths and value names are UTF-8 here and UTF-16 in the registry.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

class UserRegistryKey {
public:
    // Opens the subkey of HKEY_CURRENT_USER for every access, creating it when missing
    // (RegCreateKeyExW, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS). Nothing when that fails.
    static std::optional<UserRegistryKey> OpenOrCreate(std::string_view subkey);

    UserRegistryKey(UserRegistryKey&& other) noexcept;
    UserRegistryKey& operator=(UserRegistryKey&& other) noexcept;
    ~UserRegistryKey();

    // The value's data as stored, whatever its type, when it holds at most maxBytes; nothing
    // when the value is missing, longer, or cannot be read.
    std::optional<std::vector<uint8_t>> ReadData(std::string_view name, size_t maxBytes) const;
    // The value's data as a UTF-8 string (REG_SZ or REG_EXPAND_SZ, read without expansion),
    // up to its first zero; nothing when the value is missing, of another type, longer than
    // maxBytes or cannot be read.
    std::optional<std::string> ReadString(std::string_view name, size_t maxBytes) const;

    bool WriteDword(std::string_view name, uint32_t value);
    // REG_SZ, stored with its terminating zero.
    bool WriteString(std::string_view name, std::string_view value);
    // True when no such value is left (also when there was none).
    bool DeleteValue(std::string_view name);

private:
    explicit UserRegistryKey(void* handle) : handle_(handle) {}
    void* handle_ = nullptr;
};

// Removes a subkey of HKEY_CURRENT_USER with everything below it (for tests and uninstall).
bool DeleteUserRegistryTree(std::string_view subkey);

}  // namespace lumetra
