/*
 * Makes one folder per PrivateFolder under the temporary directory, named from a prefix, the
 * process id and six random letters, writes new files into it and later removes it along with
 * those files. Every made folder is entered in a process-wide list guarded by one mutex. The
 * directory handles live in a separate vector indexed by handle_, so a slot freed by RemoveNow is
 * reused by the next Create. RemoveAllNow empties every listed folder without destroying the
 * objects, and RemoveStale deletes folders with the same prefix whose owning process has ended.
 * Create must succeed before WriteNewFile, and it can make a fresh folder again after RemoveNow.
 */
#include "platform/posix/PrivateFolder.h"

#include <windows.h>

#include <algorithm>
#include <charconv>
#include <mutex>
#include <optional>
#include <random>

#include "platform/posix/Processes.h"
#include "platform/win32/WinText.h"
#include "platform/posix/TemporaryNames.h"

// The folder is made under the user's temporary directory (which, on Windows, is the user's
// own: %LOCALAPPDATA%\Temp), and its handle is held open without FILE_SHARE_DELETE, so that
// it cannot be renamed or removed while the process has it. Files are created with
// CREATE_NEW: nothing there is overwritten. A reparse point is never followed.

namespace lumetra {
namespace {

// One mutex guards the list, the handle vector and every folder's members. Each of these
// function-local statics is built on first use.
std::mutex& RegistryMutex() {
    static std::mutex mutex;
    return mutex;
}
// The destructor takes its own entry out, so RemoveAllNow never visits a destroyed object.
std::vector<PrivateFolder*>& Registry() {
    static std::vector<PrivateFolder*> folders;
    return folders;
}
// The directory handles of the folders, by PrivateFolder::handle_ (an index here), held
// under the mutex.
std::vector<HANDLE>& Handles() {
    static std::vector<HANDLE> handles;
    return handles;
}

// The path is empty when no temporary directory can be found, and every caller tests for that.
std::filesystem::path TemporaryBase() {
    std::error_code ec;
    return std::filesystem::temp_directory_path(ec);
}

std::string Utf8(const std::filesystem::path& path) {
    return win32::Narrow(path.native());
}

std::string LastErrorText() {
    return "system error " + std::to_string(GetLastError());
}

// A directory reached through a reparse point is not plain, so stale removal never works through a
// link.
bool IsPlainDirectory(const std::filesystem::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Removes a folder of files (not a link): its files, then the folder. True when it went.
bool RemoveFolderOfFiles(const std::filesystem::path& folder) {
    // Anything other than a plain directory is left in place and reported as not removed.
    if (!IsPlainDirectory(folder)) return false;
    std::error_code ec;
    // Subfolders are skipped. A folder that still holds one makes RemoveDirectoryW fail, and the
    // result is false.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (!entry.is_directory(ec)) DeleteFileW(entry.path().c_str());
    }
    return RemoveDirectoryW(folder.c_str()) != 0;
}

}  // namespace

PrivateFolder::~PrivateFolder() {
    std::lock_guard lock(RegistryMutex());
    // The entry leaves the list under the same lock that RemoveNow needs, so RemoveAllNow cannot
    // reach this object halfway through destruction.
    std::erase(Registry(), this);
    RemoveNow();
}

// A folder never made, or already removed (handle_ -1), is left alone. The handle has to close
// before RemoveDirectoryW, because it was opened without delete sharing and would block the
// removal. Only names recorded in files_ are deleted, so any other file keeps the folder in place.
void PrivateFolder::RemoveNow() {  // holding the mutex
    if (handle_ < 0) return;
    for (const auto& name : files_) DeleteFileW((path_ / std::filesystem::u8path(name)).c_str());
    files_.clear();
    HANDLE& directory = Handles()[size_t(handle_)];
    CloseHandle(directory);
    directory = INVALID_HANDLE_VALUE;
    handle_ = -1;
    RemoveDirectoryW(path_.c_str());
}

void PrivateFolder::RemoveAllNow() {
    std::lock_guard lock(RegistryMutex());
    for (PrivateFolder* folder : Registry()) folder->RemoveNow();
}

// Names that PrivateFolderOwner does not parse are skipped. This process's own folders match the
// prefix but are kept. The paths are collected first and removed afterwards, so the directory does
// not change while it is being iterated; the result counts the folders that went.
int PrivateFolder::RemoveStale(std::string_view prefix) {
    const std::filesystem::path base = TemporaryBase();
    if (base.empty()) return 0;
    std::vector<std::filesystem::path> stale;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
        const auto owner = system_names::PrivateFolderOwner(Utf8(entry.path().filename()), prefix);
        if (owner && *owner != CurrentProcessId() && !IsProcessRunning(*owner))
            stale.push_back(entry.path());
    }
    int removed = 0;
    for (const auto& folder : stale) removed += RemoveFolderOfFiles(folder) ? 1 : 0;
    return removed;
}

bool PrivateFolder::Create(std::string_view prefix, std::string& error) {
    std::lock_guard lock(RegistryMutex());
    // Calling Create while the folder exists does nothing and succeeds.
    if (handle_ >= 0) return true;
    const std::filesystem::path base = TemporaryBase();
    if (base.empty()) {
        error = "cannot find the temporary directory";
        return false;
    }
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<size_t> pick(0, sizeof(kLetters) - 2);
    // Prefix "lum" in process 4242 gives a name such as "lum-4242-q7Rk2a". Only
    // ERROR_ALREADY_EXISTS retries, so 100 collisions in a row end with the free-name error.
    for (int tries = 0; tries < 100; ++tries) {
        std::string name = std::string(prefix) + "-" + std::to_string(CurrentProcessId()) + "-";
        for (int i = 0; i < 6; ++i) name += kLetters[pick(random)];
        const std::filesystem::path folder = base / std::filesystem::u8path(name);
        if (!CreateDirectoryW(folder.c_str(), nullptr)) {
            if (GetLastError() == ERROR_ALREADY_EXISTS) continue;
            error = "cannot make a private folder under " + Utf8(base) + ": " + LastErrorText();
            return false;
        }
        // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a directory at all.
        HANDLE directory = CreateFileW(folder.c_str(), GENERIC_READ,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                       nullptr);
        if (directory == INVALID_HANDLE_VALUE) {
            error = "cannot open the private folder: " + LastErrorText();
            // If the folder cannot be opened, it is removed again so that nothing stays behind.
            RemoveDirectoryW(folder.c_str());
            return false;
        }
        auto& handles = Handles();
        // The first free slot is reused, otherwise one is appended. handle_ keeps the slot's
        // index, which stays valid because slots are never erased.
        auto freeSlot = std::find(handles.begin(), handles.end(), INVALID_HANDLE_VALUE);
        if (freeSlot == handles.end()) freeSlot = handles.insert(handles.end(), INVALID_HANDLE_VALUE);
        *freeSlot = directory;
        handle_ = int(freeSlot - handles.begin());
        path_ = folder;
        // A folder is listed once, even across repeated Create and RemoveNow cycles.
        if (std::find(Registry().begin(), Registry().end(), this) == Registry().end())
            Registry().push_back(this);
        return true;
    }
    error = "cannot find a free private folder name under " + Utf8(base);
    return false;
}

// NameTaken lets a caller choose another name; every other error gives Failed.
PrivateFolder::Write PrivateFolder::WriteNewFile(const std::string& name,
                                                 std::span<const uint8_t> bytes,
                                                 std::string& error) {
    std::lock_guard lock(RegistryMutex());
    if (handle_ < 0) {
        error = "cannot create " + name + ": the private folder is not made";
        return Write::Failed;
    }
    const std::filesystem::path file = std::filesystem::u8path(name);
    // Only a bare file name is accepted, so "a/b", "C:\x", "." and ".." are refused and the file
    // always lands in the folder itself.
    if (name.empty() || file.has_parent_path() || file.is_absolute() || name == "." || name == "..") {
        error = "cannot create " + name + ": not a file name";
        return Write::Failed;
    }
    HANDLE out = CreateFileW((path_ / file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        error = "cannot create " + name + ": " + LastErrorText();
        return code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS ? Write::NameTaken
                                                                         : Write::Failed;
    }
    // The name is recorded before writing, so RemoveNow also deletes a file whose write failed.
    files_.push_back(name);
    bool written = true;
    while (!bytes.empty() && written) {
        // WriteFile takes a DWORD count, so writes go in chunks of at most 1 GiB, and a write of
        // zero bytes counts as a failure.
        const DWORD chunk = DWORD(std::min<size_t>(bytes.size(), 1u << 30));
        DWORD done = 0;
        written = WriteFile(out, bytes.data(), chunk, &done, nullptr) && done > 0;
        bytes = bytes.subspan(done);
    }
    if (!CloseHandle(out) || !written) {
        error = "cannot write " + name + ": " + LastErrorText();
        return Write::Failed;
    }
    return Write::Done;
}

}  // namespace lumetra
