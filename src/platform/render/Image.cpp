#include "platform/render/Image.h"

#include <cstring>

#include <stb_image.h>
#include <stb_image_write.h>

#include "platform/render/Diagnostics.h"

namespace lumetra {

UINT BytesPerPixel(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
        case D3DFMT_V16U16:
            return 4;
        case D3DFMT_R8G8B8:
            return 3;
        case D3DFMT_V8U8:
            return 2;
        case D3DFMT_A8:
        case D3DFMT_L8:
            return 1;
        default:
            return 0;
    }
}

UINT Image::Pitch() const {
    return width * BytesPerPixel(format);
}

std::vector<uint8_t> BgraToRgba(const Image& image) {
    std::vector<uint8_t> rgba(size_t(image.width) * image.height * 4);
    bool opaque = image.format == D3DFMT_X8R8G8B8;
    for (size_t i = 0; i + 3 < rgba.size() && i + 3 < image.pixels.size(); i += 4) {
        rgba[i] = image.pixels[i + 2];
        rgba[i + 1] = image.pixels[i + 1];
        rgba[i + 2] = image.pixels[i];
        rgba[i + 3] = opaque ? 255 : image.pixels[i + 3];
    }
    return rgba;
}

Image RgbaToImage(UINT width, UINT height, std::span<const uint8_t> rgba) {
    Image image{width, height, D3DFMT_A8R8G8B8, {}};
    image.pixels.resize(size_t(width) * height * 4);
    for (size_t i = 0; i + 3 < image.pixels.size() && i + 3 < rgba.size(); i += 4) {
        image.pixels[i] = rgba[i + 2];
        image.pixels[i + 1] = rgba[i + 1];
        image.pixels[i + 2] = rgba[i];
        image.pixels[i + 3] = rgba[i + 3];
    }
    return image;
}

namespace {

bool StartsWith(std::span<const uint8_t> bytes, const char* magic, size_t n) {
    return bytes.size() >= n && std::memcmp(bytes.data(), magic, n) == 0;
}

D3DXIMAGE_FILEFORMAT FileFormatOf(std::span<const uint8_t> bytes) {
    if (StartsWith(bytes, "\x89PNG", 4)) return D3DXIFF_PNG;
    if (StartsWith(bytes, "\xFF\xD8", 2)) return D3DXIFF_JPG;
    if (StartsWith(bytes, "BM", 2)) return D3DXIFF_BMP;
    return D3DXIFF_TGA;  // the one supported format without a signature
}

}  // namespace

std::optional<DecodedImage> DecodeImage(std::span<const uint8_t> bytes, std::string* error) {
    if (bytes.empty()) {
        *error = "no image bytes";
        return std::nullopt;
    }
    if (StartsWith(bytes, "DDS ", 4)) return DecodeDds(bytes, error);
    if (bytes.size() > size_t(INT32_MAX)) {
        *error = "image data too large";
        return std::nullopt;
    }
    int w = 0, h = 0, channels = 0;
    auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    int len = static_cast<int>(bytes.size());
    if (!stbi_info_from_memory(data, len, &w, &h, &channels)) {
        *error = std::string("not a readable image (") + stbi_failure_reason() + ")";
        return std::nullopt;
    }
    if (w <= 0 || h <= 0 || UINT(w) > kMaxTextureSize || UINT(h) > kMaxTextureSize) {
        *error = "image size " + std::to_string(w) + "x" + std::to_string(h) + " out of range";
        return std::nullopt;
    }
    stbi_uc* rgba = stbi_load_from_memory(data, len, &w, &h, &channels, 4);
    if (!rgba) {
        *error = std::string("image data is corrupt (") + stbi_failure_reason() + ")";
        return std::nullopt;
    }
    DecodedImage out;
    out.image = RgbaToImage(UINT(w), UINT(h), {rgba, size_t(w) * size_t(h) * 4});
    stbi_image_free(rgba);
    out.info.Width = UINT(w);
    out.info.Height = UINT(h);
    out.info.ImageFileFormat = FileFormatOf(bytes);
    bool alpha = channels == 2 || channels == 4;
    out.info.Format =
        alpha ? D3DFMT_A8R8G8B8
              : (out.info.ImageFileFormat == D3DXIFF_PNG ? D3DFMT_X8R8G8B8 : D3DFMT_R8G8B8);
    if (channels == 1) out.info.Format = D3DFMT_L8;
    return out;
}

bool WritePng(const std::string& path, const Image& image) {
    if (image.format != D3DFMT_A8R8G8B8 && image.format != D3DFMT_X8R8G8B8) {
        ReportRenderError("WritePng " + path, "only A8R8G8B8 images are written");
        return false;
    }
    std::vector<uint8_t> rgba = BgraToRgba(image);
    if (!stbi_write_png(path.c_str(), int(image.width), int(image.height), 4, rgba.data(),
                        int(image.width) * 4)) {
        ReportRenderError("WritePng " + path, "cannot write the file");
        return false;
    }
    return true;
}

std::optional<Image> ReadPng(const std::string& path, std::string* error) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* rgba = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!rgba) {
        *error = "cannot read " + path + " (" + stbi_failure_reason() + ")";
        return std::nullopt;
    }
    Image image = RgbaToImage(UINT(w), UINT(h), {rgba, size_t(w) * size_t(h) * 4});
    stbi_image_free(rgba);
    return image;
}

}  // namespace lumetra
