#include "platform/posix/Processes.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace lumetra {

int CurrentProcessId() {
    return static_cast<int>(getpid());
}

bool IsProcessRunning(int pid) {
    if (pid <= 0) return false;
    // Signal 0 checks only that the process exists; EPERM means it does, under another user.
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace lumetra
