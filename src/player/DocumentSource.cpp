/*
 * Reads and writes the fused layout: the document, then a 16-byte trailer holding its length and
 * the mark. FusedDocument checks the trailer at the file's end and reads the length bytes just
 * before it, and FuseDocument builds that same layout.
 */
#include "player/DocumentSource.h"

#include <cstring>
#include <fstream>

namespace lumetra {

std::optional<std::vector<uint8_t>> FusedDocument(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const auto size = static_cast<uint64_t>(in.tellg());
    if (size < 16) return std::nullopt;
    char tail[16];
    in.seekg(static_cast<std::streamoff>(size - 16));
    if (!in.read(tail, 16) || std::memcmp(tail + 8, kFusedMark, 8) != 0) return std::nullopt;
    uint64_t length = 0;
    std::memcpy(&length, tail, 8);
    // A stored length longer than what precedes the trailer is refused before the vector is sized
    // or the seek goes below the start. For example, a 100-byte file allows at most 84 document
    // bytes.
    if (length > size - 16) return std::nullopt;
    std::vector<uint8_t> document(static_cast<size_t>(length));
    in.seekg(static_cast<std::streamoff>(size - 16 - length));
    if (!in.read(reinterpret_cast<char*>(document.data()), static_cast<std::streamsize>(length))) {
        return std::nullopt;
    }
    return document;
}

std::vector<uint8_t> FuseDocument(std::span<const uint8_t> player, std::span<const uint8_t> document) {
    std::vector<uint8_t> out(player.begin(), player.end());
    out.insert(out.end(), document.begin(), document.end());
    const uint64_t length = document.size();
    const auto* size = reinterpret_cast<const uint8_t*>(&length);
    out.insert(out.end(), size, size + 8);
    out.insert(out.end(), kFusedMark, kFusedMark + 8);
    return out;
}

}  // namespace lumetra
