/*
 * Reports this process's id and whether a process with a given id is still alive, on Win32.
 */
#include "platform/posix/Processes.h"

#include <windows.h>

namespace lumetra {

int CurrentProcessId() {
    return static_cast<int>(GetCurrentProcessId());
}

bool IsProcessRunning(int pid) {
    if (pid <= 0) return false;
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                                 static_cast<DWORD>(pid));
    if (!process) return GetLastError() == ERROR_ACCESS_DENIED;  // there, but not ours to open
    // A zero-timeout wait times out while the process is still running; the handle of an exited
    // process is signalled.
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}

}  // namespace lumetra
