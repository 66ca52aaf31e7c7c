/*
 * POSIX helpers for small files. ReadWholeFile checks the opened descriptor before reading and
 * leaves out empty on every failure. MakeDirectories creates each path prefix in turn.
 * ReplaceFileAtomically writes a temporary file beside the target, syncs it and renames it over
 * the target, then syncs the directory through SyncDirectory so that the rename itself reaches the
 * disk.
 */
#include "shell/FileUtil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace lumetra {
namespace {

// Loops over partial writes and retries on EINTR; a write of zero bytes counts as failure so the
// loop cannot spin.
bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

void SyncDirectory(const std::string& directory) {
    int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

FileRead ReadWholeFile(const std::string& path, std::string* out, size_t maxBytes) {
    out->clear();
    // O_NONBLOCK: a FIFO put at the path must not hang the player in open().
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT ? FileRead::Missing : FileRead::Failed;
    struct stat st {};
    // fstat on the descriptor checks the file that is actually read, not whatever the path names
    // afterwards.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<size_t>(st.st_size) > maxBytes) {
        close(fd);
        return FileRead::Failed;
    }
    char buffer[4096];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // The size limit is checked again while reading because the file can grow after fstat.
        if (n < 0 || out->size() + static_cast<size_t>(n) > maxBytes) {
            close(fd);
            out->clear();
            return FileRead::Failed;
        }
        if (n == 0) break;
        out->append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return FileRead::Ok;
}

bool MakeDirectories(const std::string& path, unsigned mode) {
    if (path.empty()) return false;
    // Starting at 1 skips the root slash: "/a/b" makes "/a" and then "/a/b". EEXIST is tolerated,
    // so the final stat is what rejects a non-directory already at the path.
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        std::string prefix = path.substr(0, i);
        if (mkdir(prefix.c_str(), mode) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ReplaceFileAtomically(const std::string& path, std::string_view content, unsigned mode) {
    std::string pattern = path + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return false;
    // The result of close counts, since a write error can surface only when the file is closed.
    bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, content) && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    if (ok && rename(name.data(), path.c_str()) == 0) {
        SyncDirectory(DirectoryOf(path));
        return true;
    }
    unlink(name.data());
    return false;
}

std::string DirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace lumetra
