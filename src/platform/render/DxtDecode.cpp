/*
 * Expands DXT-compressed images into 8-bit RGBA by walking the block stream row by row. Each 4 × 4
 * block has its colours decoded first and, for DXT3 and DXT5, its alpha overwritten afterwards.
 * The pixels that fall inside the image are then copied out. The helpers share a 16 × 4 scratch
 * array, and the colour pass writes all four channels, so alpha must be decoded after it.
 */
#include "platform/render/DxtDecode.h"

#include <cstddef>

namespace lumetra {
namespace {

// The four colours of a DXT colour block, 5:6:5 expanded to 8 bits by repeating the top bits.
// DXT1 blocks whose first colour is not above the second have three colours and transparent
// black.
void DecodeColours(const uint8_t* block, bool dxt1, uint8_t (&rgba)[16][4]) {
    uint8_t codes[4][4];
    int packed[2];
    for (int i = 0; i < 2; ++i) {
        // Each endpoint is a little-endian 16-bit 5:6:5 value; e.g. 0xF800 gives r = 31, expanded
        // to (31 << 3) | (31 >> 2) = 255.
        const int value = block[2 * i] | (block[2 * i + 1] << 8);
        packed[i] = value;
        const int r = (value >> 11) & 0x1F, g = (value >> 5) & 0x3F, b = value & 0x1F;
        codes[i][0] = uint8_t((r << 3) | (r >> 2));
        codes[i][1] = uint8_t((g << 2) | (g >> 4));
        codes[i][2] = uint8_t((b << 3) | (b >> 2));
        codes[i][3] = 255;
    }
    // The test compares the packed 16-bit values, not the expanded colours; two equal endpoints in
    // a DXT1 block select three-colour mode.
    const bool threeColours = dxt1 && packed[0] <= packed[1];
    for (int c = 0; c < 3; ++c) {
        const int a = codes[0][c], b = codes[1][c];
        if (threeColours) {
            codes[2][c] = uint8_t((a + b) / 2);
            codes[3][c] = 0;
        } else {
            codes[2][c] = uint8_t((2 * a + b) / 3);
            codes[3][c] = uint8_t((a + 2 * b) / 3);
        }
    }
    codes[2][3] = 255;
    // In three-colour mode index 3 is transparent black, with colour 0 and alpha 0; in four-colour
    // mode, which every DXT3/DXT5 colour block uses, all four codes are opaque.
    codes[3][3] = threeColours ? 0 : 255;
    for (int i = 0; i < 16; ++i) {
        // Indices are 2 bits each, four per row byte starting at the low bits; pixel 5 reads bits
        // 2–3 of block[5].
        const int index = (block[4 + i / 4] >> (2 * (i % 4))) & 3;
        for (int c = 0; c < 4; ++c) rgba[i][c] = codes[index][c];
    }
}

void DecodeExplicitAlpha(const uint8_t* block, uint8_t (&rgba)[16][4]) {
    for (int i = 0; i < 16; ++i) {
        // Explicit alpha has 4 bits per pixel, low nibble first; q is widened by repeating it, so
        // 0xA becomes 0xAA.
        const int q = (block[i / 2] >> (4 * (i % 2))) & 0xF;
        rgba[i][3] = uint8_t(q | (q << 4));
    }
}

void DecodeInterpolatedAlpha(const uint8_t* block, uint8_t (&rgba)[16][4]) {
    const int a0 = block[0], a1 = block[1];
    uint8_t codes[8] = {uint8_t(a0), uint8_t(a1)};
    // With a0 ≤ a1 only four in-between alphas are interpolated and codes 6 and 7 are fixed at 0
    // and 255; e.g. a0 = 0, a1 = 100 gives codes 2..5 = 20, 40, 60, 80.
    if (a0 <= a1) {
        for (int i = 1; i < 5; ++i) codes[1 + i] = uint8_t(((5 - i) * a0 + i * a1) / 5);
        codes[6] = 0;
        codes[7] = 255;
    } else {
        // Otherwise six in-between alphas fill codes 2..7 in sevenths; a0 = 140, a1 = 0 gives
        // codes[2] = 6 × 140 / 7 = 120.
        for (int i = 1; i < 7; ++i) codes[1 + i] = uint8_t(((7 - i) * a0 + i * a1) / 7);
    }
    // Sixteen 3-bit indices in the 48 bits after the two alphas, two groups of 24 bits.
    for (int half = 0; half < 2; ++half) {
        const uint8_t* bytes = block + 2 + 3 * half;
        // Three little-endian bytes hold eight 3-bit indices, so pixel j of this half reads bits
        // 3j to 3j + 2.
        const int bits = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16);
        for (int j = 0; j < 8; ++j) rgba[8 * half + j][3] = codes[(bits >> (3 * j)) & 7];
    }
}

}  // namespace

void DecodeDxtImage(uint8_t* rgba, int width, int height, const uint8_t* blocks, DxtKind kind) {
    // DXT3 and DXT5 blocks put 8 alpha bytes before their 8-byte colour block, which is why their
    // colour starts at blocks + 8.
    const int blockBytes = kind == DxtKind::Dxt1 ? 8 : 16;
    for (int by = 0; by < height; by += 4) {
        for (int bx = 0; bx < width; bx += 4) {
            uint8_t pixels[16][4];
            const uint8_t* colour = kind == DxtKind::Dxt1 ? blocks : blocks + 8;
            DecodeColours(colour, kind == DxtKind::Dxt1, pixels);
            if (kind == DxtKind::Dxt3) DecodeExplicitAlpha(blocks, pixels);
            if (kind == DxtKind::Dxt5) DecodeInterpolatedAlpha(blocks, pixels);
            blocks += blockBytes;
            // Pixels of edge blocks outside the image are dropped.
            for (int i = 0; i < 16; ++i) {
                const int x = bx + i % 4, y = by + i / 4;
                // In a 6 × 6 image the right and bottom blocks reach x or y of 6 and 7, and those
                // pixels are skipped; the block is still consumed, so the stream stays aligned.
                if (x >= width || y >= height) continue;
                // Widening y to size_t keeps y × width from overflowing int on large images.
                uint8_t* out = rgba + 4 * (std::size_t(y) * width + x);
                for (int c = 0; c < 4; ++c) out[c] = pixels[i][c];
            }
        }
    }
}

}  // namespace lumetra
