#pragma once
// Textures from stored file blocks and from the resource library's shared textures.

#include <map>
#include <memory>

#include "document/FileBlock.h"
#include "platform/render/Device.h"
#include "scene/ResourceLibrary.h"

namespace lumetra {

struct TextureEntry {
    std::shared_ptr<Texture> texture;
    uint32_t width = 0, height = 0;  // of the image as stored
    float aspect = 1.0f;
};

class TextureFactory {
public:
    // Files named by a block's path are read only when they are regular files of at most
    // this size (a document must not make the player read a device or a huge file).
    static constexpr uintmax_t kMaxFileBytes = 256u << 20;

    TextureFactory(Device& device, const ResourceLibrary& library)
        : device_(device), library_(library) {}

    // A block's texture: from its bytes when it has any; else, when it names the resource
    // library, from the library resource of its number; else from the file at its path.
    TextureEntry TextureFromBlock(const FileBlock& block);
    // The library's texture of that number, made once and then shared.
    std::shared_ptr<Texture> SharedTexture(uint64_t number);

    Device& GetDevice() const { return device_; }

private:
    TextureEntry FromBytes(std::span<const uint8_t> bytes);

    Device& device_;
    const ResourceLibrary& library_;
    std::map<uint64_t, std::shared_ptr<Texture>> shared_;
};

}  // namespace lumetra
