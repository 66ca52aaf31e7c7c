#include "platform/posix/ShutdownSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

namespace lumetra {
namespace {

int pipeFds[2] = {-1, -1};
volatile sig_atomic_t requested = 0;

void OnSignal(int signal) {
    int saved = errno;
    if (requested) {
        // A second request: the player is already ending, or stuck where it cannot see the
        // first one (inside a driver). The signal's own default action ends the process now;
        // it is delivered once this handler returns.
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
        raise(signal);
        errno = saved;
        return;
    }
    requested = 1;
    char byte = 1;
    // A full pipe already holds a request; dropping this byte loses nothing.
    [[maybe_unused]] ssize_t ignored = write(pipeFds[1], &byte, 1);
    errno = saved;
}

}  // namespace

bool InstallShutdownSignals() {
    if (pipeFds[0] >= 0) return true;
    if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
    return true;
}

int ShutdownSignalFd() {
    return pipeFds[0];
}

bool TakeShutdownRequest() {
    if (pipeFds[0] < 0) return false;
    char byte;
    return read(pipeFds[0], &byte, 1) == 1;
}

}  // namespace lumetra
