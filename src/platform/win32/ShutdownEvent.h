#pragma once
// The event set when a shutdown request arrives (platform/posix/ShutdownSignals.h on Windows),
// for the window's wait; null before InstallShutdownSignals.

namespace lumetra::win32 {

void* ShutdownEventHandle();

}  // namespace lumetra::win32
