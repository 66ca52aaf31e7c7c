#include "platform/posix/FileLock.h"

#include <windows.h>

#include <io.h>

#include "platform/win32/WinText.h"

// The lock is LockFileEx on the whole lock file; the handle is kept as a C runtime descriptor
// (_open_osfhandle), which is what FileLock holds. A reparse point at the path is opened as
// itself, never followed, and so cannot lock another file.

namespace lumetra {

FileLock::FileLock(const std::string& lockPath) {
    HANDLE file = CreateFileW(win32::Widen(lockPath).c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    OVERLAPPED whole{};
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
        CloseHandle(file);
        return;
    }
    handle_ = _open_osfhandle(reinterpret_cast<intptr_t>(file), 0);
    if (handle_ < 0) CloseHandle(file);  // closing releases the lock
}

FileLock::~FileLock() {
    if (handle_ >= 0) _close(handle_);  // closes the handle, which releases the lock
}

}  // namespace lumetra
