/*
 * Turns a stored path into a bare file name and writes the music bytes under it in the private
 * folder, trying numbered names when one is already taken. SafeFileName keeps only the last path
 * component and refuses empty, dot and NUL-bearing names. Write makes the folder before writing
 * and stops at the first failed write.
 */
#include "sound/MusicFolder.h"

namespace lumetra {

namespace {

// Tries of numbered names ("2-name", "3-name", ...) when several files share a name.
constexpr int kNameTries = 100;

}  // namespace

std::optional<std::string> SafeFileName(std::u16string_view storedPath) {
    // Both separators count, so "C:\\songs/a.mp3" gives "a.mp3", while "songs/" leaves an empty
    // name and gives nothing.
    const size_t separator = storedPath.find_last_of(u"/\\");
    const std::u16string_view name =
        separator == std::u16string_view::npos ? storedPath : storedPath.substr(separator + 1);
    if (name.empty() || name == u"." || name == u".." || name.find(u'\0') != name.npos) {
        return std::nullopt;
    }
    return Utf16ToUtf8(name);
}

std::optional<std::filesystem::path> MusicFolder::Write(std::u16string_view storedPath,
                                                        std::span<const uint8_t> bytes,
                                                        std::string& error) {
    const auto name = SafeFileName(storedPath);
    if (!name) {
        error = "no usable file name in \"" + Utf16ToUtf8(storedPath) + "\"";
        return std::nullopt;
    }
    if (!folder_.Create(kMusicFolderPrefix, error)) return std::nullopt;
    for (int n = 1; n <= kNameTries; ++n) {
        // Tries the name itself first, then "2-a.mp3", "3-a.mp3", up to "100-a.mp3".
        const std::string created = n == 1 ? *name : std::to_string(n) + "-" + *name;
        switch (folder_.WriteNewFile(created, bytes, error)) {
            case PrivateFolder::Write::Done:
                return folder_.Path() / created;
            case PrivateFolder::Write::NameTaken:
                continue;
            // Any failure other than a taken name ends the attempts, with `error` set by the
            // folder.
            case PrivateFolder::Write::Failed:
                return std::nullopt;
        }
    }
    return std::nullopt;  // every numbered name was taken; `error` names the last one
}

}  // namespace lumetra
