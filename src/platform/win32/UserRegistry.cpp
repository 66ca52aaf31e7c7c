/*
 * Wraps a key under HKEY_CURRENT_USER and owns its handle, closing it on destruction and passing
 * it on when moved. It reads and writes named values, converting between UTF-8 and the registry's
 * wide strings. OpenOrCreate is how a key is obtained. Every read buffer is capped at kMaxData
 * bytes, and a longer value fails instead of being truncated. DeleteUserRegistryTree removes a
 * whole subkey and treats an absent one as removed.
 */
#include "platform/posix/UserRegistry.h"

#include <windows.h>

#include <cstring>
#include <utility>

#include "platform/win32/WinText.h"

namespace lumetra {
namespace {

HKEY AsKey(void* handle) {
    return static_cast<HKEY>(handle);
}

// Data sizes the registry takes are 32-bit; values of ours are far smaller.
constexpr size_t kMaxData = 1 << 20;

}  // namespace

// Opens the subkey if it exists and creates it otherwise, with full access; any failure gives
// nullopt.
std::optional<UserRegistryKey> UserRegistryKey::OpenOrCreate(std::string_view subkey) {
    HKEY key = nullptr;
    const std::wstring path = win32::Widen(subkey);
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return std::nullopt;
    return UserRegistryKey(key);
}

// The source is left null, so its destructor and any later move close nothing.
UserRegistryKey::UserRegistryKey(UserRegistryKey&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

UserRegistryKey& UserRegistryKey::operator=(UserRegistryKey&& other) noexcept {
    if (this != &other) {
        // The target closes its own key before taking the other's; a move into itself changes
        // nothing.
        if (handle_) RegCloseKey(AsKey(handle_));
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

UserRegistryKey::~UserRegistryKey() {
    if (handle_) RegCloseKey(AsKey(handle_));
}

// The value's type is not checked. With maxBytes 4096, a 100-byte value gives a 100-byte vector.
// With maxBytes 0 no buffer is passed, so a value that exists reads as an empty vector.
std::optional<std::vector<uint8_t>> UserRegistryKey::ReadData(std::string_view name,
                                                              size_t maxBytes) const {
    maxBytes = std::min(maxBytes, kMaxData);
    const std::wstring wide = win32::Widen(name);
    std::vector<uint8_t> data(maxBytes);
    DWORD size = static_cast<DWORD>(data.size());
    // A value longer than the buffer gives ERROR_MORE_DATA: not read.
    if (RegQueryValueExW(AsKey(handle_), wide.c_str(), nullptr, nullptr,
                         data.empty() ? nullptr : data.data(), &size) != ERROR_SUCCESS)
        return std::nullopt;
    data.resize(std::min<size_t>(size, data.size()));
    return data;
}

std::optional<std::string> UserRegistryKey::ReadString(std::string_view name,
                                                       size_t maxBytes) const {
    maxBytes = std::min(maxBytes, kMaxData);
    const std::wstring wide = win32::Widen(name);
    std::vector<uint8_t> data(maxBytes);
    DWORD size = static_cast<DWORD>(data.size());
    DWORD type = 0;
    // Only string types are accepted, and REG_EXPAND_SZ comes back as stored, with nothing
    // expanded.
    if (RegQueryValueExW(AsKey(handle_), wide.c_str(), nullptr, &type,
                         data.empty() ? nullptr : data.data(), &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::nullopt;
    // The size is in bytes: "abc" stored with its zero is 8 bytes, which makes 4 wide characters,
    // cut at the zero to "abc". An odd trailing byte is dropped.
    std::wstring text(std::min<size_t>(size, data.size()) / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), data.data(), text.size() * sizeof(wchar_t));
    // Stored strings need not end in a zero; when one is there the string ends at it.
    if (size_t zero = text.find(L'\0'); zero != std::wstring::npos) text.resize(zero);
    return win32::Narrow(text);
}

bool UserRegistryKey::WriteDword(std::string_view name, uint32_t value) {
    const std::wstring wide = win32::Widen(name);
    // The value is written as the 4 bytes of a DWORD.
    const DWORD data = value;
    return RegSetValueExW(AsKey(handle_), wide.c_str(), 0, REG_DWORD,
                          reinterpret_cast<const BYTE*>(&data), sizeof(data)) == ERROR_SUCCESS;
}

bool UserRegistryKey::WriteString(std::string_view name, std::string_view value) {
    const std::wstring wide = win32::Widen(name);
    const std::wstring text = win32::Widen(value);
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);  // with the terminating zero
    // The cap leaves room for at most 524287 characters before the terminating zero.
    if (bytes > kMaxData) return false;
    return RegSetValueExW(AsKey(handle_), wide.c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(bytes)) == ERROR_SUCCESS;
}

bool UserRegistryKey::DeleteValue(std::string_view name) {
    const std::wstring wide = win32::Widen(name);
    const LSTATUS status = RegDeleteValueW(AsKey(handle_), wide.c_str());
    // A value that is already missing counts as deleted, so repeating the call still succeeds.
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

bool DeleteUserRegistryTree(std::string_view subkey) {
    const std::wstring path = win32::Widen(subkey);
    const LSTATUS status = RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
    // A subkey that does not exist passes both steps.
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) return false;
    // RegDeleteTreeW empties a key; the key itself goes with RegDeleteKeyW.
    const LSTATUS removed = RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
    return removed == ERROR_SUCCESS || removed == ERROR_FILE_NOT_FOUND;
}

}  // namespace lumetra
