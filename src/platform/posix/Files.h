#pragma once
// File helpers for the settings, the autostart entry and the document tool: whole-file reads
// that never block on odd files, directory creation, removal, and replacing a file so that a
// reader sees either the old contents or the new ones, never a part. Permissions are given as
// std::filesystem::perms; a system without such bits ignores them.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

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

// Writes content to a temporary file beside path, flushes it to disk and renames it over
// path (a symbolic link at path is replaced, not followed). On failure path is untouched,
// no temporary file is left behind and *error (when given) says why.
bool ReplaceFileAtomically(const std::string& path, std::string_view content,
                           std::filesystem::perms perms = kPrivateFile,
                           std::string* error = nullptr);

// Removes a file (not a directory). True when no file is left at path, also when there was
// none.
bool RemoveFile(const std::string& path);

// The directory part of a path ("." when there is none).
std::string DirectoryOf(const std::string& path);

}  // namespace lumetra
