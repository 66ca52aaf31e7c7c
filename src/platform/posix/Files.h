#pragma once
// File helpers for the settings, the autostart entry and the document tool: whole-file reads
// that never block on odd files, directory creation, removal, and replacing a file so that a
// reader sees either the old contents or the new ones, never a part. Permissions are given as
// std::filesystem::perms; a system without such bits ignores them.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

enum class FileRead {
    Ok,
    Missing,  // no file at the path: callers use their defaults and may create it
    Failed,   // exists but cannot be read (permissions, not a regular file, too large)
};

inline constexpr size_t kDefaultReadLimit = size_t(1) << 20;
inline constexpr std::filesystem::perms kPrivateFile =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
inline constexpr std::filesystem::perms kPrivateFolder = std::filesystem::perms::owner_all;

// Reads a regular file of at most maxBytes into out. On anything but Ok, out is empty and
// *error (when given) says why.
FileRead ReadWholeFile(const std::string& path, std::string* out,
                       size_t maxBytes = kDefaultReadLimit, std::string* error = nullptr);

// mkdir -p; new directories get the given permissions. True when the directory exists
// afterwards.
bool MakeDirectories(const std::string& path, std::filesystem::perms perms = kPrivateFolder);

// Writes content to a temporary file beside path ("<path>.tmp-XXXXXX"), flushes it to disk
// and renames it over path (a symbolic link at path is replaced, not followed). On failure
// path is untouched, no temporary file is left behind and *error (when given) says why. A
// process killed while writing leaves its temporary file: see LeftoverReplacements.
bool ReplaceFileAtomically(const std::string& path, std::string_view content,
                           std::filesystem::perms perms = kPrivateFile,
                           std::string* error = nullptr);

// The temporary files that writers of path killed inside ReplaceFileAtomically left beside
// it: regular files of this user (links are not followed) named "<name>.tmp-XXXXXX", or
// "<name>.XXXXXX" as earlier versions named them, X being a letter or a digit. The earlier
// form is taken only when its six characters hold a capital or a digit, as a random name
// nearly always does, so that a copy named like "<name>.backup" is never taken for one.
// Only safe to remove while holding the lock that every writer of path takes: otherwise a
// writer at work could lose its file.
std::vector<std::string> LeftoverReplacements(const std::string& path);

// The permission bits (rwx for user, group, others) of the regular file at path, links
// followed; none when there is no regular file there.
std::optional<std::filesystem::perms> FilePermissions(const std::string& path);

// Removes a file (not a directory). True when no file is left at path, also when there was
// none.
bool RemoveFile(const std::string& path);

// The directory part of a path ("." when there is none).
std::string DirectoryOf(const std::string& path);

}  // namespace lumetra
