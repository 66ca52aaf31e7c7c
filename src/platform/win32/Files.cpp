/*
 * Reads, writes, lists and removes files through Win32 wide-character calls, and each UTF-8 path
 * is converted with win32::Widen. ReplaceFileAtomically writes the content into a new sibling
 * file, flushes it and moves it over the target. That sibling is named from the path,
 * system_names::kReplacementMark and six random letters. LeftoverReplacements finds such siblings
 * that an interrupted run left behind, using system_names::IsReplacementName. Failures are
 * reported through an optional error string as "system error" followed by the code from
 * GetLastError.
 */
#include "platform/posix/Files.h"

#include <windows.h>

#include <algorithm>
#include <random>

#include "platform/posix/TemporaryNames.h"
#include "platform/win32/WinText.h"

// The file helpers over Win32. Paths are UTF-8 and may use '/' or '\'. Permission bits do not
// exist here: a file's permissions read as the user's read and write (read only when the
// file is marked so), and those given to a write are ignored.

namespace lumetra {
namespace {

// A caller may pass a null error pointer when it does not want the text.
void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

std::string ErrorText(DWORD code) {
    return "system error " + std::to_string(code);
}

size_t LastSeparator(const std::string& path) {
    return path.find_last_of("/\\");
}


// Only an existing entry that is not a directory, a reparse point or a device counts, so a link
// named like a leftover is never listed.
bool IsRegularFile(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES &&
           !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT |
                           FILE_ATTRIBUTE_DEVICE));
}

}  // namespace

// The size is checked twice: once from the file information before reading, and again as chunks
// arrive, because the sharing flags let others write while the file is open. On every failure out
// is emptied, so a caller never keeps a partial read.
FileRead ReadWholeFile(const std::string& path, std::string* out, size_t maxBytes,
                       std::string* error) {
    out->clear();
    HANDLE file = CreateFileW(win32::Widen(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        SetError(error, ErrorText(code));
        // Only a missing file or folder is Missing; denied access, a sharing conflict or any other
        // error is Failed.
        return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? FileRead::Missing
                                                                            : FileRead::Failed;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    // Pipes, consoles and directories can be opened too, and all of them are rejected here.
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(file);
        SetError(error, "not a regular file");
        return FileRead::Failed;
    }
    const std::string tooLarge = "larger than " + std::to_string(maxBytes) + " bytes";
    // The two 32-bit halves join into one count: high 1 and low 16 give 4294967312 bytes.
    const uint64_t size = (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (size > maxBytes) {
        CloseHandle(file);
        SetError(error, tooLarge);
        return FileRead::Failed;
    }
    out->reserve(size_t(size));
    char buffer[4096];
    for (;;) {
        DWORD n = 0;
        // The limit covers the bytes already held plus this chunk: with maxBytes 10000 and 8192
        // held, a chunk of 4096 fails.
        if (!ReadFile(file, buffer, sizeof buffer, &n, nullptr) || out->size() + n > maxBytes) {
            // A chunk that would pass the limit reports the size message; a failed read that
            // returned nothing reports the system code.
            SetError(error, n > 0 ? tooLarge : ErrorText(GetLastError()));
            CloseHandle(file);
            out->clear();
            return FileRead::Failed;
        }
        // A successful read of zero bytes marks the end of the file.
        if (n == 0) break;
        out->append(buffer, n);
    }
    CloseHandle(file);
    return FileRead::Ok;
}

// The permissions are ignored. Errors go to ec, so the result rests on is_directory alone: it is
// true when the folder already existed, and false when the path is an existing file.
bool MakeDirectories(const std::string& path, std::filesystem::perms) {
    if (path.empty()) return false;
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::u8path(path);
    std::filesystem::create_directories(dir, ec);
    return std::filesystem::is_directory(dir, ec);
}

bool ReplaceFileAtomically(const std::string& path, std::string_view content,
                           std::filesystem::perms, std::string* error) {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    // sizeof counts the terminating zero, so the last index is sizeof - 2, which is 61 for the 62
    // letters and digits.
    std::uniform_int_distribution<size_t> pick(0, sizeof(kLetters) - 2);
    std::wstring temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    // At most 100 names are tried. Only ERROR_FILE_EXISTS leads to another try; any other error
    // stops at once.
    for (int tries = 0; tries < 100 && file == INVALID_HANDLE_VALUE; ++tries) {
        std::string name = path + std::string(system_names::kReplacementMark);
        for (int i = 0; i < 6; ++i) name += kLetters[pick(random)];
        temporary = win32::Widen(name);
        file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (file == INVALID_HANDLE_VALUE) {
        SetError(error, ErrorText(GetLastError()));
        return false;
    }
    bool ok = true;
    while (ok && !content.empty()) {
        // WriteFile takes a DWORD count, so the content goes in chunks of at most 1 GiB. A call
        // that writes nothing ends the loop as a failure instead of repeating forever.
        const DWORD chunk = DWORD(std::min<size_t>(content.size(), 1u << 30));
        DWORD done = 0;
        ok = WriteFile(file, content.data(), chunk, &done, nullptr) && done > 0;
        content.remove_prefix(done);
    }
    // Flushing before the move puts the bytes on disk before the target's name refers to them.
    ok = ok && FlushFileBuffers(file);
    DWORD failure = ok ? 0 : GetLastError();
    // A failed close counts only when everything before it worked, so the first error code is the
    // one reported.
    if (!CloseHandle(file) && ok) {
        ok = false;
        failure = GetLastError();
    }
    if (ok) {
        // MOVEFILE_WRITE_THROUGH makes the call return only once the move itself has been flushed.
        if (MoveFileExW(temporary.c_str(), win32::Widen(path).c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        failure = GetLastError();
    }
    SetError(error, ErrorText(failure));
    // Any failure after the temporary file was made deletes it, so this call leaves no leftover of
    // its own.
    DeleteFileW(temporary.c_str());
    return false;
}

// The result holds folder-joined paths in sorted order. A path ending in a separator has an empty
// last component and gives none, and an unreadable folder gives an empty list.
std::vector<std::string> LeftoverReplacements(const std::string& path) {
    std::vector<std::string> found;
    const std::string folder = DirectoryOf(path);
    const size_t slash = LastSeparator(path);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.empty()) return found;
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::u8path(folder), ec)) {
        const std::string name = win32::Narrow(entry.path().filename().native());
        if (!system_names::IsReplacementName(name, base)) continue;
        if (IsRegularFile(GetFileAttributesW(entry.path().c_str())))
            found.push_back(folder + "/" + name);
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Gives nullopt for a missing path or a directory. A read-only file gives owner_read alone.
std::optional<std::filesystem::perms> FilePermissions(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(win32::Widen(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    using std::filesystem::perms;
    return (attributes & FILE_ATTRIBUTE_READONLY) ? perms::owner_read
                                                  : perms::owner_read | perms::owner_write;
}

// A file that is already absent counts as removed. A directory is refused, and anything else gives
// DeleteFileW's result.
bool RemoveFile(const std::string& path) {
    const std::wstring wide = win32::Widen(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = GetLastError();
        return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    return DeleteFileW(wide.c_str()) != 0;
}

// Examples: "a/b.txt" gives "a", "name" gives ".", "/x" gives "/" and "C:\x" gives "C:\".
std::string DirectoryOf(const std::string& path) {
    const size_t slash = LastSeparator(path);
    if (slash == std::string::npos) return ".";
    // "C:\" and "/" keep their separator: they are the root.
    if (slash == 0 || (slash == 2 && path[1] == ':')) return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

}  // namespace lumetra
