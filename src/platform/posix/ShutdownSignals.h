#pragma once
// The system's requests to end the program (SIGTERM, SIGINT and SIGHUP) turned into a
// shutdown request the player's loop sees: the handler only writes a byte into a pipe, which
// the window's wait watches beside its own events. The first signal is a request; any later
// one ends the process at once by the signal's default action, so that a player stuck in its
// shutdown (or in a driver) still goes when asked again.

namespace lumetra {

// Installs the handlers once for the process; false when the pipe cannot be made.
bool InstallShutdownSignals();
// A descriptor that becomes readable when a request is waiting, for the window's wait;
// -1 before installation.
int ShutdownSignalFd();
// True once when the request has arrived (later signals end the process instead).
bool TakeShutdownRequest();

}  // namespace lumetra
