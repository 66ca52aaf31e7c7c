/*
 * Tests the image layer's decoding and PNG writing. It covers a PNG round trip through WritePng,
 * ReadPng and DecodeImage, and DDS files built in memory for each uncompressed pixel format and
 * for a DXT5 block. Tables of damaged or unsupported inputs must each give an error message
 * instead of an image. Small builders make DDS, BMP and TGA headers, so each case states only its
 * size and pixel fields. The last test checks that only the picture formats a scene holds are
 * decoded, and that headers promising more pixels than follow are refused.
 */
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "platform/render/Image.h"
#include "support/TempDir.h"

namespace lumetra {
namespace {

// A DDS header for a width × height surface with the given pixel format fields.
std::vector<uint8_t> DdsHeader(uint32_t width, uint32_t height, uint32_t pfFlags, uint32_t fourCC,
                               uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    // The 128 bytes are the "DDS " magic plus a 124-byte header. Fields not written here stay
    // zero.
    std::vector<uint8_t> dds(128, 0);
    auto put = [&](size_t at, uint32_t v) { std::memcpy(&dds[at], &v, 4); };
    std::memcpy(dds.data(), "DDS ", 4);
    put(4, 124);
    put(12, height);
    put(16, width);
    // 32 is the size of the pixel-format structure that the flags, fourCC, bit count and masks
    // belong to.
    put(76, 32);
    put(80, pfFlags);
    put(84, fourCC);
    put(88, bits);
    put(92, r);
    put(96, g);
    put(100, b);
    put(104, a);
    return dds;
}

TEST(ImageDecoding, PngRoundTripKeepsPixelsAndReportsTheFileFormat) {
    // 3 × 2 pixels of 4 bytes make 24 bytes, valued 0 to 230, so the alpha bytes vary and must
    // survive the round trip.
    Image image{3, 2, D3DFMT_A8R8G8B8, {}};
    for (uint8_t i = 0; i < 24; ++i) image.pixels.push_back(uint8_t(i * 10));
    test::TempDir dir;
    const std::filesystem::path path = dir / "image.png";
    ASSERT_TRUE(WritePng(path.string(), image));
    std::string error;
    auto read = ReadPng(path.string(), &error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->pixels, image.pixels);

    // The written file is read back as bytes so DecodeImage, which goes by content, sees the same
    // PNG and must also report its size and file format.
    std::vector<uint8_t> bytes(std::filesystem::file_size(path));
    FILE* f = std::fopen(path.string().c_str(), "rb");
    ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
    auto decoded = DecodeImage(bytes, &error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(decoded->info.Width, 3u);
    EXPECT_EQ(decoded->info.Height, 2u);
    EXPECT_EQ(decoded->info.ImageFileFormat, D3DXIFF_PNG);
    EXPECT_EQ(decoded->image.pixels, image.pixels);
}

TEST(ImageDecoding, PngOfAnOpaqueFormatIsWrittenOpaqueAndTooFewPixelsAreRefused) {
    test::TempDir dir;
    const std::string path = dir / "x8.png";
    // X8R8G8B8: the fourth byte is not alpha, whatever it holds.
    Image opaque{2, 1, D3DFMT_X8R8G8B8, {10, 20, 30, 0, 40, 50, 60, 7}};
    ASSERT_TRUE(WritePng(path, opaque));
    std::string error;
    auto read = ReadPng(path, &error);
    ASSERT_TRUE(read) << error;
    // The fourth bytes 0 and 7 come back as 255: the PNG was written opaque.
    EXPECT_EQ(read->pixels, (std::vector<uint8_t>{10, 20, 30, 255, 40, 50, 60, 255}));
    // A 4 × 4 image needs 64 bytes, so 8 bytes are refused. The next write fails because the
    // folder "none" does not exist.
    EXPECT_FALSE(WritePng(path, Image{4, 4, D3DFMT_A8R8G8B8, std::vector<uint8_t>(8)}));
    EXPECT_FALSE(WritePng(std::filesystem::path(dir / "none").append("x.png").string(), opaque));
}

TEST(ImageDecoding, UncompressedDdsFormatsAreMatchedByTheirMasks) {
    struct Case {
        const char* name;
        uint32_t flags, fourCC, bits, r, g, b, a;
        uint32_t bytesPerPixel;
        D3DFORMAT fileFormat, imageFormat;
    };
    // fileFormat is what info.Format must report and imageFormat is what the pixels are decoded
    // to. The RGB layouts widen to A8R8G8B8, while A8, L8 and the signed formats keep their own.
    // The last case names its format by fourCC number, with no masks.
    const Case cases[] = {
        {"A8R8G8B8", 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u, 4, D3DFMT_A8R8G8B8,
         D3DFMT_A8R8G8B8},
        {"X8R8G8B8", 0x40, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0, 4, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8},
        {"R8G8B8", 0x40, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0, 3, D3DFMT_R8G8B8, D3DFMT_A8R8G8B8},
        {"A8", 0x2, 0, 8, 0, 0, 0, 0xFF, 1, D3DFMT_A8, D3DFMT_A8},
        {"L8", 0x20000, 0, 8, 0xFF, 0, 0, 0, 1, D3DFMT_L8, D3DFMT_L8},
        {"V8U8", 0x80000, 0, 16, 0xFF, 0xFF00, 0, 0, 2, D3DFMT_V8U8, D3DFMT_V8U8},
        {"V16U16", 0x80000, 0, 32, 0xFFFF, 0xFFFF0000u, 0, 0, 4, D3DFMT_V16U16, D3DFMT_V16U16},
        {"V8U8 by number", 0x4, D3DFMT_V8U8, 0, 0, 0, 0, 0, 2, D3DFMT_V8U8, D3DFMT_V8U8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto dds = DdsHeader(2, 2, c.flags, c.fourCC, c.bits, c.r, c.g, c.b, c.a);
        // The 2 × 2 data bytes count up from 0x10, so the first pixel's fourth byte is 0x13.
        for (uint32_t i = 0; i < 4 * c.bytesPerPixel; ++i) dds.push_back(uint8_t(0x10 + i));
        std::string error;
        auto decoded = DecodeImage(dds, &error);
        ASSERT_TRUE(decoded) << error;
        EXPECT_EQ(decoded->info.Format, c.fileFormat);
        EXPECT_EQ(decoded->info.ImageFileFormat, D3DXIFF_DDS);
        EXPECT_EQ(decoded->image.format, c.imageFormat);
        EXPECT_EQ(decoded->image.pixels.size(), 4u * BytesPerPixel(c.imageFormat));
        if (c.imageFormat == D3DFMT_A8R8G8B8) {
            // With an alpha mask the first pixel keeps 0x13 as alpha; without one, as in X8R8G8B8
            // and R8G8B8, alpha is set to 255.
            EXPECT_EQ(decoded->image.pixels[3], c.a ? 0x13 : 0xFF);
        }
    }
}

TEST(ImageDecoding, Dxt5BlockDecodesWithItsAlpha) {
    // A 4 × 4 image is exactly one 16-byte DXT5 block.
    auto dds = DdsHeader(4, 4, 0x4, D3DFMT_DXT5, 0, 0, 0, 0, 0);
    const uint8_t block[16] = {0x80, 0x80, 0,    0,    0, 0, 0, 0,   // alpha 0x80 everywhere
                               0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};  // red
    dds.insert(dds.end(), block, block + 16);
    std::string error;
    auto decoded = DecodeImage(dds, &error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(decoded->image.format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(decoded->image.pixels[2], 0xFF);  // R of B, G, R, A
    EXPECT_EQ(decoded->image.pixels[3], 0x80);
}

TEST(ImageDecoding, BadBytesGiveAMessageNeverACrash) {
    std::vector<uint8_t> png(64, 0);
    std::memcpy(png.data(), "\x89PNG\r\n\x1a\n", 8);  // signature, then garbage
    // A width of 100000 at 4 bytes per pixel and 4 rows claims 1,600,000 bytes, and none follow.
    std::vector<uint8_t> hugeDds =
        DdsHeader(100000, 4, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u);
    std::vector<uint8_t> truncatedDds =
        DdsHeader(64, 64, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u);
    // 64 × 64 pixels at 4 bytes need 16384 bytes; only 100 are given.
    truncatedDds.resize(128 + 100);
    std::vector<uint8_t> truncatedDxt = DdsHeader(8, 8, 0x4, D3DFMT_DXT1, 0, 0, 0, 0, 0);
    // An 8 × 8 image is 2 × 2 blocks of 8 bytes, 32 bytes in all, against the 8 given.
    truncatedDxt.resize(128 + 8);  // needs four blocks
    std::vector<uint8_t> zeroDds =
        DdsHeader(0, 4, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u);
    std::vector<uint8_t> oddFormat = DdsHeader(2, 2, 0x40, 0, 16, 0xF800, 0x7E0, 0x1F, 0);
    // The range over the literal includes its terminating zero: six bytes, far short of a full
    // header.
    std::vector<uint8_t> shortHeader(std::begin("DDS \x7c"), std::end("DDS \x7c"));
    // A 4 × 3 PNG whose bytes after its data read as a chunk of about a gigabyte (found by
    // the picture fuzz target): refused before the decoder sizes a buffer for it.
    std::ifstream in(std::string(LUMETRA_SOURCE_DIR) + "/tests/fuzz/image-corpus/png-idat-past-end.png",
                     std::ios::binary);
    const std::vector<uint8_t> chunkPastEnd(std::istreambuf_iterator<char>(in), {});
    // The file must have been found, or the refusal below could come from an empty input instead.
    ASSERT_FALSE(chunkPastEnd.empty());
    std::string chunkError;
    EXPECT_FALSE(DecodeImage(chunkPastEnd, &chunkError));
    // Here the exact message is checked; the table below only requires a non-empty one.
    EXPECT_EQ(chunkError, "PNG chunk larger than the rest of the file");
    const std::string text = "not an image";
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"empty", {}},
        {"text", {text.begin(), text.end()}},
        {"corrupt PNG", png},
        {"huge DDS", hugeDds},
        {"truncated DDS", truncatedDds},
        {"truncated DXT1", truncatedDxt},
        {"zero-sized DDS", zeroDds},
        {"unsupported DDS format", oddFormat},
        {"short DDS header", shortHeader},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(DecodeImage(bytes, &error));
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace lumetra

namespace lumetra {
namespace {

// Copies the characters into a byte vector for DecodeImage.
std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// A 24-bit BMP header (54 bytes) declaring width × height, followed by `pixelBytes` bytes.
std::vector<uint8_t> BmpHeader(uint32_t width, uint32_t height, size_t pixelBytes) {
    // Only the listed header fields are written: file size, data offset 54, info size 40, width,
    // height, one plane at 24 bits, no compression. 24-bit rows pad to 4 bytes, so 2 × 2 needs two
    // rows of 8, 16 bytes.
    std::vector<uint8_t> b(54 + pixelBytes, 0x80);
    auto put = [&](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
    b[0] = 'B', b[1] = 'M';
    put(2, uint32_t(b.size()));
    put(10, 54);
    put(14, 40);
    put(18, width);
    put(22, height);
    b[26] = 1, b[27] = 0, b[28] = 24, b[29] = 0;
    put(30, 0);
    put(34, 0);
    return b;
}

// An uncompressed true-colour TGA of width × height with `pixelBytes` bytes of data.
std::vector<uint8_t> TgaHeader(uint16_t width, uint16_t height, size_t pixelBytes) {
    // The 18-byte header is zeroed, with image type 2 and 24 bits per pixel. 2 × 2 pixels of 3
    // bytes make the 12 data bytes.
    std::vector<uint8_t> b(18 + pixelBytes, 0x40);
    std::fill(b.begin(), b.begin() + 18, 0);
    b[2] = 2;
    std::memcpy(&b[12], &width, 2);
    std::memcpy(&b[14], &height, 2);
    b[16] = 24;
    return b;
}

TEST(ImageDecoding, OnlyScenePictureFormatsWithTheirDataAreDecoded) {
    // The length 43 is given explicitly because the data holds zero bytes that would end a plain C
    // string.
    const std::string gif1x1(
        "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00,"
        "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02"
        "D\x01\x00;",
        43);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* refusal;  // null: decodes
    };
    // "bmp one row short" gives 8 of the 16 bytes, one padded row. The 8192 × 8192 TGA claims
    // about 201 million bytes against 100.
    const Case cases[] = {
        {"bmp", BmpHeader(2, 2, 16), nullptr},
        {"tga", TgaHeader(2, 2, 12), nullptr},
        {"gif", Bytes(gif1x1), nullptr},
        // Formats the decoder library also knows, which no scene document holds.
        {"16-bit ppm", Bytes("P6\n2 2\n65535\n" + std::string(24, '\x7f')), "not a picture format"},
        {"ppm header only", Bytes("P6\n4096 4096\n255\n"), "not a picture format"},
        {"psd", Bytes("8BPS\x00\x01" + std::string(40, '\0')), "not a picture format"},
        {"hdr", Bytes("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 2\n"), "not a picture format"},
        // Headers claiming far more pixels than their bytes hold.
        {"bmp header 8192x8192", BmpHeader(8192, 8192, 0), "too short"},
        {"bmp one row short", BmpHeader(2, 2, 8), "too short"},
        {"tga header 8192x8192", TgaHeader(8192, 8192, 100), "too short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto decoded = DecodeImage(c.bytes, &error);
        // A case without a refusal must decode to some pixels. Otherwise the error must contain
        // the refusal text.
        if (!c.refusal) {
            ASSERT_TRUE(decoded) << error;
            EXPECT_GT(decoded->image.pixels.size(), 0u);
        } else {
            EXPECT_FALSE(decoded);
            EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
        }
    }
}

}  // namespace
}  // namespace lumetra
