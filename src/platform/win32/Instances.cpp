// The one-instance rule, the messages other programs send a running player, and whether
// there is a desktop at all, on Windows.

#include <windows.h>

#include "platform/win32/DesktopView.h"
#include "platform/win32/WinText.h"
#include "platform/window/HostWindow.h"

namespace lumetra {
namespace {

// The first player window of the class: a child of the desktop view window (where the
// desktop mode lives), else a top-level one (the preview, or the desktop mode on a desktop
// without a view window).
HWND FindPlayerWindow(const char* windowClass) {
    const std::wstring name = win32::Widen(windowClass);
    if (HWND view = static_cast<HWND>(win32::FindDesktopViewWindow())) {
        if (HWND child = FindWindowExW(view, nullptr, name.c_str(), nullptr)) return child;
    }
    return FindWindowW(name.c_str(), nullptr);
}

}  // namespace

bool HasDesktopSession() {
    // A service or a non-interactive window station has no desktop anyone sees.
    HWINSTA station = GetProcessWindowStation();
    USEROBJECTFLAGS flags{};
    if (!station || !GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr)) {
        return false;
    }
    return (flags.dwFlags & WSF_VISIBLE) != 0;
}

bool IsWaylandSession() {
    return false;
}

bool CanPlayOnDesktop(std::string* /*why*/) {
    return true;  // the desktop view is looked for when the window is made
}

int CloseRunningInstances(const std::string& /*displayName*/) {
    int asked = 0;
    for (const char* windowClass : {kPreviewWindowClass, kHostWindowClass}) {
        HWND window = FindPlayerWindow(windowClass);
        if (window && PostMessageW(window, WM_CLOSE, 0, 0)) ++asked;
    }
    return asked;
}

bool SendPlayerMessage(PlayerMessage message, std::string* error, const std::string& /*displayName*/) {
    HWND window = FindPlayerWindow(kHostWindowClass);
    if (!window) window = FindPlayerWindow(kPreviewWindowClass);
    if (!window) {
        *error = "no running player";
        return false;
    }
    if (!PostMessageW(window, static_cast<UINT>(message), 0, 0)) {
        *error = "the player's window went away";
        return false;
    }
    return true;
}

}  // namespace lumetra
