#pragma once
// Small file helpers for the settings and the autostart entry: whole-file reads that never
// block on odd files, directory creation, and replacing a file so that a reader sees either
// the old contents or the new ones, never a part.

#include <string>
#include <string_view>

namespace lumetra {

enum class FileRead {
    Ok,
    Missing,  // no file at the path: callers use their defaults and may create it
    Failed,   // exists but cannot be read (permissions, not a regular file, too large)
};

// Reads a regular file of at most maxBytes into out.
FileRead ReadWholeFile(const std::string& path, std::string* out, size_t maxBytes = 1 << 20);

// mkdir -p; new directories get the given mode. True when the directory exists afterwards.
bool MakeDirectories(const std::string& path, unsigned mode = 0700);

// Writes content to a temporary file beside path, flushes it to disk and renames it over
// path. On failure path is untouched and no temporary file is left behind.
bool ReplaceFileAtomically(const std::string& path, std::string_view content, unsigned mode = 0600);

// The directory part of a path ("." when there is none).
std::string DirectoryOf(const std::string& path);

}  // namespace lumetra
