#include "platform/posix/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace lumetra {
namespace {

// Opens the lock file without following a link at its path. A link there (left by a tool or
// planted) is removed and a lock file made in its place: following it would create or lock
// whatever it points at.
int OpenLockFile(const std::string& lockPath) {
    for (int tries = 0; tries < 4; ++tries) {
        int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != ELOOP) return fd;
        struct stat st {};
        if (lstat(lockPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) unlink(lockPath.c_str());
    }
    return -1;
}

// Whether the path still names the open file: another process may have replaced a link at
// the path between our open and our lock, leaving us a lock nobody else takes.
bool StillAtPath(int fd, const std::string& lockPath) {
    struct stat held {}, named {};
    return fstat(fd, &held) == 0 && lstat(lockPath.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace

FileLock::FileLock(const std::string& lockPath) {
    for (int tries = 0; tries < 4 && handle_ < 0; ++tries) {
        const int fd = OpenLockFile(lockPath);
        if (fd < 0) return;
        int result;
        do result = flock(fd, LOCK_EX);
        while (result != 0 && errno == EINTR);
        if (result == 0 && StillAtPath(fd, lockPath)) {
            handle_ = fd;
        } else {
            close(fd);
            if (result != 0) return;
        }
    }
}

FileLock::~FileLock() {
    if (handle_ >= 0) close(handle_);  // closing releases the lock
}

}  // namespace lumetra
