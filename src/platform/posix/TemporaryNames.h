#pragma once

// The names of the temporary files and folders this library makes, read back when leftovers
// of an earlier run are cleared. Both system backends give the same names, so they share the
// reading.

#include <optional>
#include <string_view>

namespace lumetra::system_names {

// What ReplaceFileAtomically puts between the file's name and the six random characters.
inline constexpr std::string_view kReplacementMark = ".tmp-";

// Whether `entry` is a name ReplaceFileAtomically gives (or gave) a temporary file of `base`.
bool IsReplacementName(std::string_view entry, std::string_view base);

// The process id in a private folder's name "<prefix>-<pid>-XXXXXX"; none for any other name.
std::optional<int> PrivateFolderOwner(std::string_view name, std::string_view prefix);

}  // namespace lumetra::system_names
