#pragma once
// A private folder for the music files that the document carries: made on first use under
// the temporary directory, readable by the user alone, and removed with everything written
// to it when the folder object goes. A file is written under the name its stored path ends
// with, created afresh: nothing already there is ever overwritten or followed. Folders that
// killed players left behind are removed by the next player at its start (RemoveStale).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "base/DsString.h"
#include "platform/posix/PrivateFolder.h"

namespace lumetra {

// The part of a stored path after its last '/' or '\\', as UTF-8; nothing for an empty
// name, ".", "..", or a name with a NUL character.
std::optional<std::string> SafeFileName(std::u16string_view storedPath);

// The name every music folder starts with: "<temporary directory>/lumetra-music-<pid>-XXXXXX".
inline constexpr std::string_view kMusicFolderPrefix = "lumetra-music";

class MusicFolder {
public:
    MusicFolder() = default;

    // Writes `bytes` as a new file named after `storedPath` (a numbered name when that one
    // is taken); its path, or nothing with `error` saying why.
    std::optional<std::filesystem::path> Write(std::u16string_view storedPath,
                                               std::span<const uint8_t> bytes, std::string& error);

    // Removes the music folders of players that are no longer running (this user's only);
    // returns how many went.
    static int RemoveStale() { return PrivateFolder::RemoveStale(kMusicFolderPrefix); }

    // The folder, empty before the first file.
    const std::filesystem::path& Path() const { return folder_.Path(); }

private:
    PrivateFolder folder_;
};

}  // namespace lumetra
