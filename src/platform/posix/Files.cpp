/*
 * Wraps POSIX calls for whole-file reads, directory creation and replacing a file by rename.
 * ReplaceFileAtomically writes a mkostemp file named from the path and kReplacementMark, flushes
 * it, renames it over the path and syncs the directory; LeftoverReplacements finds such names
 * again through IsReplacementName.
 */
#include "platform/posix/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/posix/TemporaryNames.h"

namespace lumetra {
namespace {

// write may take only part of the data: EINTR retries, and an error or a zero count gives false.
bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Best effort: fsync on the directory makes the rename inside it durable; a directory that cannot
// be opened is ignored.
void SyncDirectory(const std::string& directory) {
    int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

mode_t ModeOf(std::filesystem::perms perms) {
    return static_cast<mode_t>(perms & std::filesystem::perms::mask);
}

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}


}  // namespace

FileRead ReadWholeFile(const std::string& path, std::string* out, size_t maxBytes,
                       std::string* error) {
    out->clear();
    // O_NONBLOCK: a FIFO put at the path must not hang the player in open().
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // Only ENOENT is Missing; any other failure, permissions included, is Failed.
    if (fd < 0) {
        SetError(error, std::strerror(errno));
        return errno == ENOENT ? FileRead::Missing : FileRead::Failed;
    }
    struct stat st {};
    // fstat checks the file actually opened, so a FIFO or a directory is refused before a read
    // could block on it.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        SetError(error, "not a regular file");
        return FileRead::Failed;
    }
    const std::string tooLarge = "larger than " + std::to_string(maxBytes) + " bytes";
    // A 2 MB file against the 1 MB default fails here unread; the loop checks again because the
    // file may grow after fstat.
    if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        close(fd);
        SetError(error, tooLarge);
        return FileRead::Failed;
    }
    out->reserve(static_cast<size_t>(st.st_size));
    char buffer[4096];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || out->size() + static_cast<size_t>(n) > maxBytes) {
            SetError(error, n < 0 ? std::strerror(errno) : tooLarge);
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

// mkdir runs on each prefix ending before a '/' and on the whole path: "a/b/c" tries "a", "a/b",
// "a/b/c". EEXIST passes at each step, so the final stat is what rejects a non-directory.
bool MakeDirectories(const std::string& path, std::filesystem::perms perms) {
    if (path.empty()) return false;
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        std::string prefix = path.substr(0, i);
        if (mkdir(prefix.c_str(), ModeOf(perms)) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ReplaceFileAtomically(const std::string& path, std::string_view content,
                           std::filesystem::perms perms, std::string* error) {
    // mkostemp fills the X's in place, hence the writable copy; the file sits beside path so the
    // rename stays on one file system.
    std::string pattern = path + std::string(system_names::kReplacementMark) + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        SetError(error, std::strerror(errno));
        return false;
    }
    // Cleared so that a step failing without setting errno, such as a zero-count write, leaves
    // failure at 0, reported as EIO.
    errno = 0;
    // fsync puts the contents on disk before the name points at them.
    bool ok = fchmod(fd, ModeOf(perms)) == 0 && WriteAll(fd, content) && fsync(fd) == 0;
    int failure = ok ? 0 : errno;
    // close may report a deferred write error; the first error seen is kept.
    if (close(fd) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (ok) {
        if (rename(name.data(), path.c_str()) == 0) {
            SyncDirectory(DirectoryOf(path));
            return true;
        }
        failure = errno;
    }
    SetError(error, std::strerror(failure != 0 ? failure : EIO));
    unlink(name.data());
    return false;
}

std::vector<std::string> LeftoverReplacements(const std::string& path) {
    std::vector<std::string> found;
    const std::string folder = DirectoryOf(path);
    const size_t slash = path.rfind('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.empty()) return found;
    DIR* listing = opendir(folder.c_str());
    if (!listing) return found;
    while (const dirent* entry = readdir(listing)) {
        if (!system_names::IsReplacementName(entry->d_name, base)) continue;
        struct stat st {};
        // AT_SYMLINK_NOFOLLOW inspects the entry itself; only regular files of the effective user
        // qualify.
        if (fstatat(dirfd(listing), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode) && st.st_uid == geteuid())
            found.push_back(folder + "/" + entry->d_name);
    }
    closedir(listing);
    std::sort(found.begin(), found.end());
    return found;
}

std::optional<std::filesystem::perms> FilePermissions(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::filesystem::perms>(st.st_mode & 0777);
}

bool RemoveFile(const std::string& path) {
    return unlink(path.c_str()) == 0 || errno == ENOENT;
}

std::string DirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // "/etc/x" gives "/etc", "/x" gives "/".
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace lumetra
