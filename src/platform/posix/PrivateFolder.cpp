/*
 * Makes per-process private folders under the temporary directory and clears those left by dead
 * processes. Each folder that Create made is listed in a process-wide registry; Create,
 * WriteNewFile, the destructor and RemoveAllNow all take one mutex, so a removal from another
 * thread cannot interleave with a write. Files are made through the folder's descriptor and their
 * names kept, so RemoveNow unlinks exactly those before rmdir.
 */
#include "platform/posix/PrivateFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <mutex>
#include <optional>

#include "platform/posix/Processes.h"
#include "platform/posix/TemporaryNames.h"

namespace lumetra {
namespace {

// Retries EINTR and advances past partial writes; an error or a zero count gives false.
bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t done = ::write(fd, bytes.data(), bytes.size());
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        bytes = bytes.subspan(static_cast<size_t>(done));
    }
    return true;
}

// An error or a relative result falls back to /tmp, keeping folder paths absolute.
std::filesystem::path TemporaryBase() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec || !base.is_absolute()) base = "/tmp";
    return base;
}

// The folders of this process that are made: RemoveAllNow reaches them from an error handler
// or a watching thread that cannot return to their owners. The mutex guards every change of
// any folder, so that RemoveAllNow may run on another thread.
std::mutex& RegistryMutex() {
    static std::mutex mutex;
    return mutex;
}
std::vector<PrivateFolder*>& Registry() {
    static std::vector<PrivateFolder*> folders;
    return folders;
}

// Removes the folder `name` inside the open directory `parent` with the files in it, when it
// is a directory (not a link) of this user. True when it went.
bool RemoveFolderOfFiles(int parent, const std::string& name) {
    // O_NOFOLLOW refuses a link at the name; fstat then checks that the directory actually opened
    // is this user's.
    const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return false;
    }
    DIR* listing = ::fdopendir(fd);  // owns fd from here
    if (!listing) {
        ::close(fd);
        return false;
    }
    // Names are collected first, so the listing does not change while readdir walks it.
    std::vector<std::string> files;
    while (const dirent* entry = ::readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            files.emplace_back(entry->d_name);
    }
    // Only files: the folders are made with files alone, and a folder inside keeps the whole.
    for (const auto& file : files) ::unlinkat(::dirfd(listing), file.c_str(), 0);
    ::closedir(listing);
    // rmdir fails if anything remained, such as a subfolder; the folder then counts as not
    // removed.
    return ::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0;
}

}  // namespace

// Unregistered first, under the mutex, so RemoveAllNow never reaches an object being destroyed.
PrivateFolder::~PrivateFolder() {
    std::lock_guard lock(RegistryMutex());
    std::erase(Registry(), this);
    RemoveNow();
}

// Unlinks only the names this object wrote, through its descriptor, then removes the folder by
// path. handle_ of -1 marks it gone, so a later call returns at once and writes fail.
void PrivateFolder::RemoveNow() {  // holding the mutex
    if (handle_ < 0) return;
    for (const auto& name : files_) ::unlinkat(handle_, name.c_str(), 0);
    files_.clear();
    ::close(handle_);
    handle_ = -1;
    ::rmdir(path_.c_str());
}

void PrivateFolder::RemoveAllNow() {
    std::lock_guard lock(RegistryMutex());
    for (PrivateFolder* folder : Registry()) folder->RemoveNow();
}

int PrivateFolder::RemoveStale(std::string_view prefix) {
    const std::filesystem::path base = TemporaryBase();
    const int parent = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) return 0;
    // readdir runs on a dup because closedir closes its descriptor, while parent stays open for
    // the openat removals.
    DIR* listing = ::fdopendir(::dup(parent));
    std::vector<std::string> stale;
    while (listing) {
        const dirent* entry = ::readdir(listing);
        if (!entry) break;
        const auto owner = system_names::PrivateFolderOwner(entry->d_name, prefix);
        // Dead owners only; a pid reused by a running process keeps the folder.
        if (owner && *owner != CurrentProcessId() && !IsProcessRunning(*owner))
            stale.emplace_back(entry->d_name);
    }
    if (listing) ::closedir(listing);
    int removed = 0;
    for (const auto& name : stale) removed += RemoveFolderOfFiles(parent, name) ? 1 : 0;
    ::close(parent);
    return removed;
}

bool PrivateFolder::Create(std::string_view prefix, std::string& error) {
    std::lock_guard lock(RegistryMutex());
    if (handle_ >= 0) return true;
    const std::filesystem::path base = TemporaryBase();
    // Prefix "music" in process 4242 gives "<base>/music-4242-XXXXXX"; mkdtemp fills the X's in
    // place.
    std::string pattern =
        (base / (std::string(prefix) + "-" + std::to_string(CurrentProcessId()) + "-XXXXXX"))
            .string();
    if (!::mkdtemp(pattern.data())) {  // mode 0700
        error = "cannot make a private folder under " + base.string() + ": " + std::strerror(errno);
        return false;
    }
    handle_ = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (handle_ < 0) {
        error = std::string("cannot open the private folder: ") + std::strerror(errno);
        ::rmdir(pattern.c_str());
        return false;
    }
    path_ = pattern;
    // An object emptied by RemoveAllNow is still listed, so a later Create must not add it twice.
    if (std::find(Registry().begin(), Registry().end(), this) == Registry().end())
        Registry().push_back(this);
    return true;
}

PrivateFolder::Write PrivateFolder::WriteNewFile(const std::string& name,
                                                 std::span<const uint8_t> bytes,
                                                 std::string& error) {
    std::lock_guard lock(RegistryMutex());
    if (handle_ < 0) {
        error = "cannot create " + name + ": the private folder is not made";
        return Write::Failed;
    }
    // O_CREAT with O_EXCL and O_NOFOLLOW never opens an existing file or link; EEXIST becomes
    // NameTaken.
    const int fd = ::openat(handle_, name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot create " + name + ": " + std::strerror(errno);
        return errno == EEXIST ? Write::NameTaken : Write::Failed;
    }
    // Recorded before writing, so a partly written file still goes with the folder.
    files_.push_back(name);
    const bool written = WriteAll(fd, bytes);
    if (::close(fd) != 0 || !written) {
        error = "cannot write " + name + ": " + std::strerror(errno);
        return Write::Failed;
    }
    return Write::Done;
}

}  // namespace lumetra
