/*
 * Finds the Explorer window that holds the desktop icons, and the list view inside it. Both
 * handles are cached until IsWindow rejects them or ForgetDesktopWindows clears them.
 */
#include "platform/win32/DesktopView.h"

#include <windows.h>

namespace lumetra::win32 {
namespace {

HWND g_desktopView = nullptr;
HWND g_listView = nullptr;

}  // namespace

void* FindDesktopViewWindow() {
    // IsWindow rejects a cached handle whose window has been destroyed.
    if (g_desktopView && IsWindow(g_desktopView)) return g_desktopView;
    g_desktopView = nullptr;
    // The view is looked for under Progman first, then under each WorkerW.
    HWND progman = FindWindowW(L"Progman", nullptr);
    if (progman) {
        if (HWND view = FindWindowExW(progman, nullptr, L"SHELLDLL_DefView", nullptr)) {
            return g_desktopView = view;
        }
    }
    // On later systems Explorer moves the view into a WorkerW window (the one made for the
    // wallpaper's slide show); it may not be the first of them.
    for (HWND worker = FindWindowExW(nullptr, nullptr, L"WorkerW", nullptr); worker;
         worker = FindWindowExW(nullptr, worker, L"WorkerW", nullptr)) {
        if (HWND view = FindWindowExW(worker, nullptr, L"SHELLDLL_DefView", nullptr)) {
            return g_desktopView = view;
        }
    }
    return nullptr;
}

// The list view is looked for only inside the view that FindDesktopViewWindow returns; null when
// either is missing.
void* FindDesktopListView() {
    if (g_listView && IsWindow(g_listView)) return g_listView;
    g_listView = nullptr;
    HWND view = static_cast<HWND>(FindDesktopViewWindow());
    if (view) g_listView = FindWindowExW(view, nullptr, L"SysListView32", nullptr);
    return g_listView;
}

void ForgetDesktopWindows() {
    g_desktopView = nullptr;
    g_listView = nullptr;
}

// Reads the major version once, on the first call; a failed GetVersionExW gives 0, so the answer
// is false.
bool IsMajorVersion5() {
    static const int major = [] {
        OSVERSIONINFOW info{};
        info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        return GetVersionExW(&info) ? static_cast<int>(info.dwMajorVersion) : 0;
#pragma GCC diagnostic pop
    }();
    return major == 5;
}

}  // namespace lumetra::win32
