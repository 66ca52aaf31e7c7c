// The DDS reader: level 0 of 2D surfaces, uncompressed (matched by their bit masks or a
// Direct3D format number in the four-character code) or DXT1/3/5 (decoded by libsquish).
// Every size is checked against the data before a byte is read.

#include <cstring>

#if LUMETRA_HAVE_SQUISH
#include <squish.h>
#else
#include "platform/render/DxtDecode.h"
#endif

#include "platform/render/Image.h"

namespace lumetra {

namespace {

// Pixel data is read from this offset onward.
constexpr size_t kHeaderSize = 128;  // magic + DDS_HEADER
// Bits of the pixel-format flags word, tested in FormatOf.
constexpr uint32_t kPfAlphaPixels = 0x1;
constexpr uint32_t kPfAlpha = 0x2;
constexpr uint32_t kPfFourCC = 0x4;
constexpr uint32_t kPfRgb = 0x40;
constexpr uint32_t kPfLuminance = 0x20000;
constexpr uint32_t kPfBumpDuDv = 0x80000;

// The caller keeps offset + 4 within bytes; in DecodeDds every offset ends below kHeaderSize,
// which is checked first. memcpy avoids an unaligned load and reads in host byte order.
uint32_t ReadU32(std::span<const uint8_t> bytes, size_t offset) {
    uint32_t v;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

// The header fields at offsets 80..104, in order: flags, four-character code, bit count, then the
// red, green, blue and alpha masks.
struct PixelFormat {
    uint32_t flags, fourCC, bits, r, g, b, a;
};

// The file's format, or D3DFMT_UNKNOWN. A8B8G8R8 files are reported as A8R8G8B8 with
// *swapRB set.
D3DFORMAT FormatOf(const PixelFormat& pf, bool* swapRB) {
    *swapRB = false;
    // A four-character code takes precedence over every mask test, and only the listed values are
    // accepted.
    if (pf.flags & kPfFourCC) {
        switch (pf.fourCC) {
            case D3DFMT_DXT1:
            case D3DFMT_DXT3:
            case D3DFMT_DXT5:
            case D3DFMT_A8R8G8B8:
            case D3DFMT_X8R8G8B8:
            case D3DFMT_R8G8B8:
            case D3DFMT_A8:
            case D3DFMT_L8:
            case D3DFMT_V8U8:
            case D3DFMT_V16U16:
                return D3DFORMAT(pf.fourCC);
            default:
                return D3DFMT_UNKNOWN;
        }
    }
    if (pf.flags & kPfBumpDuDv) {
        if (pf.bits == 16 && pf.r == 0xFF && pf.g == 0xFF00) return D3DFMT_V8U8;
        if (pf.bits == 32 && pf.r == 0xFFFF && pf.g == 0xFFFF0000u) return D3DFMT_V16U16;
        return D3DFMT_UNKNOWN;
    }
    if ((pf.flags & kPfAlpha) && pf.bits == 8 && pf.a == 0xFF) return D3DFMT_A8;
    if ((pf.flags & kPfLuminance) && pf.bits == 8 && pf.r == 0xFF) return D3DFMT_L8;
    if (pf.flags & kPfRgb) {
        // Alpha counts only when both the flag and the top-byte mask are present; otherwise the
        // result is X8R8G8B8.
        bool alpha = (pf.flags & kPfAlphaPixels) && pf.a == 0xFF000000u;
        if (pf.bits == 32 && pf.r == 0xFF0000 && pf.g == 0xFF00 && pf.b == 0xFF)
            return alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
        // Red in the low byte means bytes R, G, B, A in memory; swapping bytes 0 and 2 later gives
        // the B, G, R, A order of A8R8G8B8.
        if (pf.bits == 32 && pf.r == 0xFF && pf.g == 0xFF00 && pf.b == 0xFF0000) {
            *swapRB = true;
            return alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
        }
        if (pf.bits == 24 && pf.r == 0xFF0000 && pf.g == 0xFF00 && pf.b == 0xFF)
            return D3DFMT_R8G8B8;
    }
    return D3DFMT_UNKNOWN;
}

}  // namespace

std::optional<DecodedImage> DecodeDds(std::span<const uint8_t> bytes, std::string* error) {
    // Offset 4 holds the header size, which must be 124.
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), "DDS ", 4) != 0 ||
        ReadU32(bytes, 4) != 124) {
        *error = "DDS header is truncated or invalid";
        return std::nullopt;
    }
    uint32_t height = ReadU32(bytes, 12);
    uint32_t width = ReadU32(bytes, 16);
    // Recorded in info only; just level 0 is decoded.
    uint32_t mips = ReadU32(bytes, 28);
    PixelFormat pf{ReadU32(bytes, 80), ReadU32(bytes, 84),  ReadU32(bytes, 88), ReadU32(bytes, 92),
                   ReadU32(bytes, 96), ReadU32(bytes, 100), ReadU32(bytes, 104)};
    if (width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize) {
        *error =
            "DDS size " + std::to_string(width) + "x" + std::to_string(height) + " out of range";
        return std::nullopt;
    }
    bool swapRB = false;
    D3DFORMAT fileFormat = FormatOf(pf, &swapRB);
    if (fileFormat == D3DFMT_UNKNOWN) {
        *error = "DDS pixel format is not supported";
        return std::nullopt;
    }
    std::span<const uint8_t> data = bytes.subspan(kHeaderSize);
    DecodedImage out;
    // A mip count of 0 is reported as 1.
    out.info = {width, height, 1, mips ? mips : 1, fileFormat, D3DXIFF_DDS};
    Image& image = out.image;
    image.width = width;
    image.height = height;

    bool compressed =
        fileFormat == D3DFMT_DXT1 || fileFormat == D3DFMT_DXT3 || fileFormat == D3DFMT_DXT5;
    if (compressed) {
        size_t blockBytes = fileFormat == D3DFMT_DXT1 ? 8 : 16;
        // Whole 4×4 blocks, rounded up: a 5×3 DXT1 image needs 2×1 blocks × 8 = 16 bytes.
        size_t need = size_t((width + 3) / 4) * ((height + 3) / 4) * blockBytes;
        if (data.size() < need) {
            *error = "DDS data is truncated";
            return std::nullopt;
        }
        // Decoded into packed RGBA, 4 bytes per pixel, before RgbaToImage converts it.
        std::vector<uint8_t> rgba(size_t(width) * height * 4);
#if LUMETRA_HAVE_SQUISH
        int flags = fileFormat == D3DFMT_DXT1   ? squish::kDxt1
                    : fileFormat == D3DFMT_DXT3 ? squish::kDxt3
                                                : squish::kDxt5;
        squish::DecompressImage(rgba.data(), int(width), int(height), data.data(), flags);
#else
        const DxtKind kind = fileFormat == D3DFMT_DXT1   ? DxtKind::Dxt1
                             : fileFormat == D3DFMT_DXT3 ? DxtKind::Dxt3
                                                         : DxtKind::Dxt5;
        DecodeDxtImage(rgba.data(), int(width), int(height), data.data(), kind);
#endif
        image = RgbaToImage(width, height, rgba);
        return out;
    }

    UINT bpp = BytesPerPixel(fileFormat);
    // Rows are taken as tightly packed: a 3×2 R8G8B8 image needs 18 bytes.
    size_t need = size_t(width) * height * bpp;
    if (data.size() < need) {
        *error = "DDS data is truncated";
        return std::nullopt;
    }
    if (fileFormat == D3DFMT_R8G8B8) {
        image.format = D3DFMT_A8R8G8B8;
        image.pixels.resize(size_t(width) * height * 4);
        // i walks the 4-byte output and j the 3-byte input; each pixel gets alpha 255.
        for (size_t i = 0, j = 0; j < need; i += 4, j += 3) {
            std::memcpy(&image.pixels[i], &data[j], 3);
            image.pixels[i + 3] = 255;
        }
        return out;
    }
    image.format = fileFormat;
    // Any bytes past level 0 are ignored.
    image.pixels.assign(data.begin(), data.begin() + need);
    // swapRB is set only for 32-bit formats, so every pixel spans 4 bytes.
    if (swapRB) {
        for (size_t i = 0; i + 3 < image.pixels.size(); i += 4)
            std::swap(image.pixels[i], image.pixels[i + 2]);
    }
    if (fileFormat == D3DFMT_X8R8G8B8) {
        // The unused byte is undefined in the file; the texture samples with alpha 1.
        image.format = D3DFMT_A8R8G8B8;
        // Starting at 3 visits the last byte of each 4-byte pixel.
        for (size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
    }
    return out;
}

}  // namespace lumetra
