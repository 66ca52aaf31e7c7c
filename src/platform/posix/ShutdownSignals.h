#pragma once
// The system's requests to end the program (SIGTERM, SIGINT and SIGHUP) turned into a
// shutdown request the player's loop sees: the handler only writes a byte into a pipe, which
// the window's wait watches beside its own events.

namespace lumetra {

// Installs the handlers once for the process; false when the pipe cannot be made.
bool InstallShutdownSignals();
// A descriptor that becomes readable when a request is waiting, for the window's wait;
// -1 before installation.
int ShutdownSignalFd();
// True once for each request received since the last call.
bool TakeShutdownRequest();

}  // namespace lumetra
