// The player's controls on Windows: the message box and the web links. The tray icon and the
// settings dialog are not built for Windows yet (docs/windows.md): the player runs without
// them, as on a Linux desktop without a tray.

#include <windows.h>
#include <shellapi.h>

#include "platform/ui/DesktopUi.h"
#include "platform/win32/WinText.h"

namespace lumetra {

std::unique_ptr<DesktopUi> DesktopUi::Open(std::string* error) {
    *error = "the tray icon and the settings dialog are not built for Windows yet";
    return nullptr;
}

bool OpenWebAddress(const std::string& address) {
    // Only web addresses: anything else could start a program of the user's.
    if (address.rfind("https://", 0) != 0 && address.rfind("http://", 0) != 0) return false;
    const std::wstring wide = win32::Widen(address);
    return reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr,
                                                   SW_SHOWNORMAL)) > 32;
}

bool ShowErrorBox(const std::string& title, const std::string& text) {
    const std::wstring wideTitle = win32::Widen(title), wideText = win32::Widen(text);
    return MessageBoxW(nullptr, wideText.c_str(), wideTitle.c_str(), MB_ICONERROR) != 0;
}

}  // namespace lumetra
