#include "platform/posix/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace lumetra {

FileLock::FileLock(const std::string& lockPath) {
    handle_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (handle_ < 0) return;
    int result;
    do result = flock(handle_, LOCK_EX);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        close(handle_);
        handle_ = -1;
    }
}

FileLock::~FileLock() {
    if (handle_ >= 0) close(handle_);  // closing releases the lock
}

}  // namespace lumetra
