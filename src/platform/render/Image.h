#pragma once
// A decoded picture in the memory layout Direct3D gives the format: rows top first, tightly
// packed; A8R8G8B8 is the bytes B, G, R, A. Decoding accepts PNG, JPEG and BMP (stb_image) and
// DDS (our reader), reports the file's own size and format the way the D3DX loader does, and
// refuses anything it cannot read safely with a message instead of a crash.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/D3D9Types.h"

namespace lumetra {

// Largest width or height accepted for a texture or a decoded image: 16384² would need
// 1 GiB for one level.
constexpr UINT kMaxTextureSize = 8192;

struct Image {
    UINT width = 0;
    UINT height = 0;
    D3DFORMAT format = D3DFMT_A8R8G8B8;
    std::vector<uint8_t> pixels;

    UINT Pitch() const;
};

// Bytes per pixel of the uncompressed formats a texture can have; 0 for anything else.
UINT BytesPerPixel(D3DFORMAT format);

struct DecodedImage {
    Image image;
    D3DXIMAGE_INFO info;
};

// Decodes file bytes. PNG, JPEG, BMP and compressed or 24-bit DDS become A8R8G8B8 (alpha 255
// where the file has none); DDS in A8R8G8B8, X8R8G8B8, A8, L8, V8U8 or V16U16 keep their
// format. On failure returns nothing and sets *error.
std::optional<DecodedImage> DecodeImage(std::span<const uint8_t> bytes, std::string* error);

// The width and height a picture declares, read from its header without decoding it;
// nothing for bytes DecodeImage would not take.
std::optional<std::pair<UINT, UINT>> PeekImageSize(std::span<const uint8_t> bytes);

// The DDS part of DecodeImage, exposed for tests.
std::optional<DecodedImage> DecodeDds(std::span<const uint8_t> bytes, std::string* error);

// An A8R8G8B8 (or X8R8G8B8) image as R, G, B, A bytes, the order PNG files and GL read-back
// use, and back.
std::vector<uint8_t> BgraToRgba(const Image& image);
Image RgbaToImage(UINT width, UINT height, std::span<const uint8_t> rgba);

// PNG files for read-backs and reference images. Writing reports failures on stderr.
bool WritePng(const std::string& path, const Image& image);
std::optional<Image> ReadPng(const std::string& path, std::string* error);

}  // namespace lumetra
