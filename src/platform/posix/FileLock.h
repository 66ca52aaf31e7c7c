#pragma once
// An exclusive lock on a lock file, held for one read-change-write of a file that is itself
// replaced by rename (so that the file cannot carry the lock). Other processes taking the
// same lock wait; the lock goes with the object (or with the process).

#include <string>

namespace lumetra {

class FileLock {
public:
    // Creates the lock file when missing (readable by the user alone) and waits for the lock.
    // A symbolic link at lockPath is never followed: it is replaced by a lock file.
    explicit FileLock(const std::string& lockPath);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // False when the lock file cannot be opened or locked.
    bool Held() const { return handle_ >= 0; }

private:
    int handle_ = -1;
};

}  // namespace lumetra
