#pragma once
// Which processes are alive, for files and folders that record the process they belong to.

namespace lumetra {

// This process's id.
int CurrentProcessId();

// True when a process of that id exists, whoever owns it (a process of another user counts
// as running). False for ids that cannot name a process (0 and below).
bool IsProcessRunning(int pid);

}  // namespace lumetra
