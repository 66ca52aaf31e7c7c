#pragma once
// The windows of the Windows desktop the player's window lives among: the desktop view
// (SHELLDLL_DefView, which holds the icon list view) under Progman or under one of the
// WorkerW windows, and the version test that picks how the player's window is placed there.
// Handles are passed as void* so that no header of ours names a system type.

namespace lumetra::win32 {

// The desktop view window: Progman's SHELLDLL_DefView child, else the first top-level WorkerW
// window (in the system's order) holding one. The result is cached while it is a window.
// Null when the desktop has none (wine's own desktop, a shell other than Explorer).
void* FindDesktopViewWindow();
// The first "SysListView32" child of the desktop view window (Explorer's icons), or null.
void* FindDesktopListView();
// Forgets the cached windows (tests make and remove desktops of their own).
void ForgetDesktopWindows();

// Whether the system reports major version 5: Explorer then draws the icons over the
// player's window (regime A); every other version covers the icon view (regime B). Read once.
bool IsMajorVersion5();

}  // namespace lumetra::win32
