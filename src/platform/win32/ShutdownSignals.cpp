// The system's requests to end the player (Ctrl+C, Ctrl+Break, the console closing, log-off
// and shut-down reaching a console program) as one shutdown request. The handler runs on a
// thread of the system's: it only sets the flag and the event the window's wait watches. The
// first request is taken; a later one gets the default handling, which ends the process, so
// that a player stuck in its shutdown still goes when asked again. A program without a console
// hears of log-off through its window instead (WM_ENDSESSION, HostEvent::Close).

#include "platform/posix/ShutdownSignals.h"

#include <windows.h>

#include <atomic>

#include "platform/win32/ShutdownEvent.h"

namespace lumetra {
namespace {

std::atomic<int> g_requests{0};
std::atomic<bool> g_pending{false};
HANDLE g_event = nullptr;

BOOL WINAPI OnConsoleControl(DWORD /*type*/) {
    if (g_requests.fetch_add(1) > 0) return FALSE;  // the default action: the process ends
    g_pending = true;
    SetEvent(g_event);
    return TRUE;
}

}  // namespace

bool InstallShutdownSignals() {
    if (g_event) return true;
    g_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!g_event) return false;
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);  // no console: nothing to hear, not a failure
    return true;
}

int ShutdownSignalFd() {
    return -1;  // no descriptors on Windows: the window waits on win32::ShutdownEventHandle()
}

bool TakeShutdownRequest() {
    if (!g_pending.exchange(false)) return false;
    if (g_event) ResetEvent(g_event);
    return true;
}

namespace win32 {

void* ShutdownEventHandle() {
    return g_event;
}

}  // namespace win32
}  // namespace lumetra
