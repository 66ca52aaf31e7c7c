#include "scene/TextureFactory.h"

#include <fstream>
#include <system_error>

namespace lumetra {

namespace fs = std::filesystem;

TextureEntry TextureFactory::FromBytes(std::span<const uint8_t> bytes) {
    D3DXIMAGE_INFO info;
    TextureEntry entry;
    entry.texture = device_.CreateTextureFromFileInMemory(bytes, &info);
    if (entry.texture) {
        entry.width = info.Width;
        entry.height = info.Height;
    }
    return entry;
}

TextureEntry TextureFactory::TextureFromBlock(const FileBlock& block) {
    // Stored bytes come first: a library picture the document also stores (the border
    // picture, for one) is drawn from the stored copy.
    if (!block.bytes.empty()) return FromBytes(block.bytes);
    if (NamesResourceLibrary(block.library) && block.resNumber != 0) {
        auto bytes = library_.Resource(ResourceLibrary::Type::Dds,
                                       static_cast<uint32_t>(block.resNumber));
        if (!bytes) return {};
        // A picture resource is a list of frames; any other resource is the image itself.
        if (auto frames = library_.Picture(static_cast<uint32_t>(block.resNumber));
            frames && !frames->empty() && !frames->front().bytes.empty()) {
            return FromBytes(frames->front().bytes);
        }
        return FromBytes(*bytes);
    }
    if (block.filePath.empty()) return {};
    const fs::path path(Utf16ToUtf8(block.filePath));
    std::error_code error;
    if (!fs::is_regular_file(path, error) || fs::file_size(path, error) > kMaxFileBytes || error) {
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    return FromBytes(bytes);
}

std::shared_ptr<Texture> TextureFactory::SharedTexture(uint64_t number) {
    number &= 0xFFFF;
    auto it = shared_.find(number);
    if (it != shared_.end()) return it->second;
    std::shared_ptr<Texture> texture;
    if (auto bytes = library_.Resource(ResourceLibrary::Type::Dds, number)) {
        D3DXIMAGE_INFO info;
        texture = device_.CreateTextureFromFileInMemory(*bytes, &info);
    }
    shared_.emplace(number, texture);  // a missing texture is not looked for again
    return texture;
}

}  // namespace lumetra
