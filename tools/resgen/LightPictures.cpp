#include "LightPictures.h"
#include "Noise.h"

#include <algorithm>
#include <cmath>

namespace lumetra::resgen {

namespace {

// Our own glyphs for the code rain: 5 × 7 dot shapes, drawn as soft square dots.
constexpr int kGlyphCount = 16;
constexpr const char* kGlyphs[kGlyphCount][7] = {
    {"01110", "10001", "10011", "10101", "11001", "10001", "01110"},
    {"00100", "01100", "00100", "00100", "00100", "00100", "01110"},
    {"11110", "00001", "00001", "01110", "10000", "10000", "11111"},
    {"11111", "00010", "00100", "00010", "00001", "10001", "01110"},
    {"00010", "00110", "01010", "10010", "11111", "00010", "00010"},
    {"11111", "10000", "11110", "00001", "00001", "10001", "01110"},
    {"11111", "00001", "00010", "00100", "01000", "01000", "01000"},
    {"01110", "10001", "10001", "01110", "10001", "10001", "01110"},
    {"11111", "00100", "11111", "00100", "00100", "01000", "10000"},
    {"10001", "01010", "11111", "00100", "11111", "00100", "00100"},
    {"11111", "00001", "00001", "01111", "00001", "00001", "11111"},
    {"00100", "11111", "10101", "10101", "11111", "00100", "00100"},
    {"10000", "11110", "10000", "10000", "10011", "10100", "11000"},
    {"01010", "11111", "01010", "01010", "11111", "01010", "00000"},
    {"11100", "00100", "11111", "00100", "01110", "10101", "00100"},
    {"00001", "00010", "11111", "00100", "01010", "10001", "00000"},
};

// The strip: G = height / width + 2 equal slices, one glyph each (the reader's rule), white
// glyphs on transparent. 32 wide, 14 widths high: 16 slices of 28 rows.
constexpr int kStripWidth = 32;
constexpr int kStripHeight = kStripWidth * (kGlyphCount - 2);

std::array<float, 4> GlyphStrip(float u, float v) {
    const float sliceHeight = static_cast<float>(kStripHeight) / kGlyphCount;
    const float y = v * kStripHeight;
    const int glyph = std::min(static_cast<int>(y / sliceHeight), kGlyphCount - 1);
    // The glyph's 5 × 7 dots fill the slice less a margin.
    const float gx = (u * kStripWidth - 4.0f) / 24.0f * 5.0f;
    const float gy = (y - glyph * sliceHeight - 1.5f) / (sliceHeight - 3.0f) * 7.0f;
    float alpha = 0;
    for (int row = 0; row < 7; ++row) {
        for (int col = 0; col < 5; ++col) {
            if (kGlyphs[glyph][row][col] != '1') continue;
            // Distance from the dot's square, in dots; neighbours merge into strokes.
            const float dx = std::max(std::abs(gx - (col + 0.5f)) - 0.46f, 0.0f);
            const float dy = std::max(std::abs(gy - (row + 0.5f)) - 0.44f, 0.0f);
            alpha = std::max(alpha, Smooth(0.22f, 0.02f, std::hypot(dx, dy)));
        }
    }
    return {1, 1, 1, alpha};
}

// The main highlight: a soft window-shaped gleam high on the left of the ball.
std::array<float, 4> Highlight1(float u, float v) {
    const float x = u - 0.5f, y = v - 0.5f;
    // Rotated ellipse about (−0.17, −0.2).
    const float c = std::cos(-0.7f), s = std::sin(-0.7f);
    const float ex = ((x + 0.17f) * c - (y + 0.2f) * s) / 0.2f;
    const float ey = ((x + 0.17f) * s + (y + 0.2f) * c) / 0.1f;
    const float gleam = Smooth(1.0f, 0.25f, std::hypot(ex, ey)) * 0.85f;
    return {1, 1, 1, gleam * Smooth(0.5f, 0.47f, std::hypot(x, y))};
}

// The second highlight: light caught in the rim, strongest at the lower right, and a small
// bright spot.
std::array<float, 4> Highlight2(float u, float v) {
    const float x = u - 0.5f, y = v - 0.5f;
    const float r = std::hypot(x, y);
    const float towards = std::max((x + y) / (std::sqrt(2.0f) * std::max(r, 1e-4f)), 0.0f);
    const float rim = Smooth(0.36f, 0.47f, r) * Smooth(0.5f, 0.47f, r) * towards * towards * 0.7f;
    const float spot = Smooth(0.035f, 0.01f, std::hypot(x + 0.26f, y + 0.1f)) * 0.9f;
    return {1, 1, 1, std::max(rim, spot)};
}

// The ball's shadow: a soft dark ellipse.
std::array<float, 4> Shadow(float u, float v) {
    const float d = std::hypot((u - 0.5f) / 0.48f, (v - 0.5f) / 0.4f);
    return {0, 0, 0, Smooth(1.0f, 0.2f, d) * 0.65f};
}

}  // namespace

std::vector<LightPicture> LightPictures() {
    return {
        {40, kStripWidth, kStripHeight, GlyphStrip},
        {58, 256, 256, Highlight1},
        {59, 256, 256, Highlight2},
        {60, 256, 128, Shadow},
    };
}

}  // namespace lumetra::resgen
