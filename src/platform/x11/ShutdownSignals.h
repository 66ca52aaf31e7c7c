#pragma once
// SIGTERM, SIGINT and SIGHUP turned into a shutdown request the player's loop sees: the
// handler only writes a byte into a pipe, which the loop's wait watches.

namespace lumetra {

// Installs the handlers once for the process; false when the pipe cannot be made.
bool InstallShutdownSignals();
// The pipe's read end, for poll(); -1 before installation.
int ShutdownSignalFd();
// True once for each signal received since the last call.
bool TakeShutdownRequest();

}  // namespace lumetra
