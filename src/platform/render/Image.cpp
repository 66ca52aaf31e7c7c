#include "platform/render/Image.h"

#include <cstdio>
#include <cstring>

#if LUMETRA_HAVE_LIBPNG
#include <png.h>
#else
#include <stb_image_write.h>
#endif
#include <stb_image.h>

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

uint32_t Le16(std::span<const uint8_t> b, size_t at) { return b[at] | (uint32_t{b[at + 1]} << 8); }
uint32_t Le32(std::span<const uint8_t> b, size_t at) { return Le16(b, at) | (Le16(b, at + 2) << 16); }

// A TGA file has no signature: its header must at least be one a TGA writer could make.
bool LooksLikeTga(std::span<const uint8_t> b) {
    if (b.size() < 18) return false;
    const uint8_t colourMap = b[1], type = b[2], depth = b[16];
    const bool knownType = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
    const bool knownDepth = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
    return colourMap <= 1 && knownType && knownDepth && Le16(b, 12) > 0 && Le16(b, 14) > 0;
}

// The picture formats a scene document can hold, told by their signatures. Anything else
// (PNM, PSD, HDR and the like, which the decoder would also take) is not a picture here.
std::optional<D3DXIMAGE_FILEFORMAT> FileFormatOf(std::span<const uint8_t> bytes) {
    if (StartsWith(bytes, "\x89PNG\r\n\x1a\n", 8)) return D3DXIFF_PNG;
    if (StartsWith(bytes, "\xFF\xD8\xFF", 3)) return D3DXIFF_JPG;
    if (StartsWith(bytes, "BM", 2)) return D3DXIFF_BMP;
    if (StartsWith(bytes, "GIF87a", 6) || StartsWith(bytes, "GIF89a", 6)) return D3DXIFF_GIF;
    if (LooksLikeTga(bytes)) return D3DXIFF_TGA;
    return std::nullopt;
}

// Compressed pixel data expands by far less than this; a header claiming more pixels than
// its bytes could hold is refused before anything is allocated for them.
constexpr uint64_t kMaxPixelsPerByte = 4096;

// Whether the bytes can hold the pixels the header declares. Uncompressed BMP and TGA data
// must be there in full (a decoder would pad what is missing); compressed data is held to
// kMaxPixelsPerByte.
bool HoldsItsPixels(D3DXIMAGE_FILEFORMAT format, std::span<const uint8_t> b, uint64_t w, uint64_t h) {
    uint64_t needed = 0;  // bytes of uncompressed pixel data, with the offset where it starts
    if (format == D3DXIFF_BMP && b.size() >= 30) {
        const uint32_t headerSize = Le32(b, 14);
        const uint32_t depth = headerSize == 12 ? Le16(b, 24) : (b.size() >= 34 ? Le16(b, 28) : 0);
        const uint32_t compression = headerSize >= 40 && b.size() >= 34 ? Le32(b, 30) : 0;
        if (compression == 0 || compression == 3) needed = Le32(b, 10) + (w * depth + 31) / 32 * 4 * h;
    } else if (format == D3DXIFF_TGA) {
        const uint8_t type = b[2];
        const uint64_t mapBytes = b[1] ? uint64_t{Le16(b, 5)} * ((b[7] + 7) / 8) : 0;
        if (type >= 1 && type <= 3) needed = 18 + b[0] + mapBytes + w * h * ((b[16] + 7) / 8);
    }
    if (needed > 0) return needed <= b.size();
    return w * h <= uint64_t(b.size()) * kMaxPixelsPerByte;
}

// Whether every chunk of a PNG up to its end chunk lies inside the bytes. The decoder grows
// its buffer to a chunk's declared length before it finds the bytes missing, so a few bytes
// claiming a chunk of a gigabyte would make it allocate one.
bool PngChunksFit(std::span<const uint8_t> b) {
    size_t at = 8;
    while (b.size() - at >= 8) {
        const uint64_t length = (uint64_t{b[at]} << 24) | (uint64_t{b[at + 1]} << 16) |
                                (uint64_t{b[at + 2]} << 8) | b[at + 3];
        if (length + 12 > b.size() - at) return false;  // length, type, data, CRC
        if (std::memcmp(&b[at + 4], "IEND", 4) == 0) return true;
        at += 12 + length;
    }
    return false;  // no end chunk: the data stops inside the picture
}

}  // namespace

std::optional<std::pair<UINT, UINT>> PeekImageSize(std::span<const uint8_t> bytes) {
    if (StartsWith(bytes, "DDS ", 4)) {
        if (bytes.size() < 20) return std::nullopt;
        return std::pair<UINT, UINT>{Le32(bytes, 16), Le32(bytes, 12)};
    }
    if (!FileFormatOf(bytes) || bytes.size() > size_t(INT32_MAX)) return std::nullopt;
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels) || w <= 0 || h <= 0) {
        return std::nullopt;
    }
    return std::pair<UINT, UINT>{UINT(w), UINT(h)};
}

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
    const auto format = FileFormatOf(bytes);
    if (!format) {
        *error = "not a picture format a scene can hold (PNG, JPEG, BMP, TGA, GIF or DDS)";
        return std::nullopt;
    }
    if (*format == D3DXIFF_PNG && !PngChunksFit(bytes)) {
        *error = "PNG chunk larger than the rest of the file";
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
    if (!HoldsItsPixels(*format, bytes, uint64_t(w), uint64_t(h))) {
        *error = "image data too short for its size " + std::to_string(w) + "x" + std::to_string(h);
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
    out.info.ImageFileFormat = *format;
    bool alpha = channels == 2 || channels == 4;
    out.info.Format =
        alpha ? D3DFMT_A8R8G8B8
              : (out.info.ImageFileFormat == D3DXIFF_PNG ? D3DFMT_X8R8G8B8 : D3DFMT_R8G8B8);
    if (channels == 1) out.info.Format = D3DFMT_L8;
    return out;
}

namespace {

#if LUMETRA_HAVE_LIBPNG
// Writes the image's rows (B, G, R, A) as an 8-bit RGBA PNG through libpng. Frames are written
// by the hundred (--out) and 1920 × 1080 at a time, so the compression is zlib's fastest
// level with the Sub filter: a fifth of the time stb_image_write takes at its level 8, for
// files under a tenth larger. Only plain data lives here: libpng reports errors by longjmp.
bool WritePngFile(std::FILE* file, const Image& image) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(png, info);
    png_set_bgr(png);
    const bool opaque = image.format == D3DFMT_X8R8G8B8;
    std::vector<uint8_t> row(size_t(image.width) * 4);
    for (UINT y = 0; y < image.height; ++y) {
        const uint8_t* source = image.pixels.data() + size_t(y) * image.width * 4;
        if (opaque) {
            // The fourth byte of an X8R8G8B8 pixel is not alpha: written as opaque.
            std::memcpy(row.data(), source, row.size());
            for (size_t i = 3; i < row.size(); i += 4) row[i] = 0xFF;
            source = row.data();
        }
        png_write_row(png, source);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
#else
// Without libpng (the Windows cross-build has no package of it): stb_image_write, at its own
// slower compression, from an RGBA copy of the image.
bool WritePngFile(std::FILE* file, const Image& image) {
    const bool opaque = image.format == D3DFMT_X8R8G8B8;
    std::vector<uint8_t> rgba(size_t(image.width) * image.height * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = image.pixels[i + 2];
        rgba[i + 1] = image.pixels[i + 1];
        rgba[i + 2] = image.pixels[i];
        // The fourth byte of an X8R8G8B8 pixel is not alpha: written as opaque.
        rgba[i + 3] = opaque ? 0xFF : image.pixels[i + 3];
    }
    struct Sink {
        std::FILE* file;
        bool ok = true;
    } sink{file};
    const auto write = [](void* context, void* data, int size) {
        auto* s = static_cast<Sink*>(context);
        if (s->ok && std::fwrite(data, 1, size_t(size), s->file) != size_t(size)) s->ok = false;
    };
    return stbi_write_png_to_func(write, &sink, int(image.width), int(image.height), 4,
                                  rgba.data(), int(image.width) * 4) != 0 &&
           sink.ok;
}
#endif

}  // namespace

bool WritePng(const std::string& path, const Image& image) {
    if (image.format != D3DFMT_A8R8G8B8 && image.format != D3DFMT_X8R8G8B8) {
        ReportRenderError("WritePng " + path, "only A8R8G8B8 images are written");
        return false;
    }
    if (image.width == 0 || image.height == 0 ||
        image.pixels.size() < size_t(image.width) * image.height * 4) {
        ReportRenderError("WritePng " + path, "the image has no pixels or too few");
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    bool written = file && WritePngFile(file, image);
    if (file && std::fclose(file) != 0) written = false;
    if (!written) {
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
