#include "platform/posix/UserPaths.h"

#include <windows.h>

#include <shlobj.h>

#include <vector>

#include "platform/win32/WinText.h"

namespace lumetra {

std::string UserConfigHome() {
    // The roaming application data folder, where per-user configuration lives on Windows.
    PWSTR path = nullptr;
    std::string home;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &path)))
        home = win32::Narrow(path);
    CoTaskMemFree(path);
    return home;
}

std::string CurrentExecutablePath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        // A path that filled the buffer may have been cut: try a larger one.
        if (n < buffer.size()) return win32::Narrow(std::wstring_view(buffer.data(), n));
        if (buffer.size() >= 32768) return {};
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace lumetra
