// The text the static text layer shows: faces found for family names (and stand-ins for
// names no face has), weight and italic, several scripts, the missing-glyph shape, alignment
// and clipping.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "platform/render/TextRaster.h"

namespace lumetra {
namespace {

// Columns and rows that hold ink: [first, last] of each, or {-1, -1} when none.
struct Ink {
    int left = -1, right = -1, top = -1, bottom = -1;
    size_t pixels = 0;
};
Ink InkOf(const std::vector<uint8_t>& image, uint32_t width, uint32_t height) {
    Ink ink;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            if (image[size_t{y} * width + x] < 128) continue;
            ++ink.pixels;
            const int xi = static_cast<int>(x), yi = static_cast<int>(y);
            ink.left = ink.left < 0 ? xi : std::min(ink.left, xi);
            ink.right = std::max(ink.right, xi);
            ink.top = ink.top < 0 ? yi : std::min(ink.top, yi);
            ink.bottom = std::max(ink.bottom, yi);
        }
    }
    return ink;
}

TEST(TextRaster, FamiliesWeightsAndStandIns) {
    struct Case {
        std::u16string face;
        uint32_t weight;
        bool italic;
        const char* family;  // the family the face found must have
    } const cases[] = {
        {u"Arial", 400, false, "Liberation Sans"},
        {u"Times New Roman", 400, false, "Liberation Serif"},
        {u"DejaVu Sans", 400, false, "DejaVu Sans"},
        {u"", 400, false, nullptr},                    // no name: a default face
        {u"No Such Face 12345", 400, false, nullptr},  // no face matches: a stand-in
    };
    for (const Case& c : cases) {
        auto font = TextFont::Create({-20, c.weight, c.italic, c.face});
        ASSERT_NE(font, nullptr);
        EXPECT_FALSE(font->FaceFamily().empty());
#ifndef _WIN32
        // The Linux faces (fontconfig's stand-ins); on Windows the family is whatever the
        // system's font mapper chose (under wine, its own substitutes).
        if (c.family) {
            EXPECT_EQ(font->FaceFamily(), c.family);
        }
#endif
    }
    const auto path = [](uint32_t weight, bool italic) {
        return TextFont::Create({-20, weight, italic, u"Arial"})->FacePath();
    };
    EXPECT_NE(path(700, false).find("Bold"), std::string::npos);
    EXPECT_NE(path(400, true).find("Italic"), std::string::npos);
    EXPECT_EQ(path(400, false).find("Bold"), std::string::npos);
}

TEST(TextRaster, ScriptsAndMissingGlyphsAllDraw) {
    auto font = TextFont::Create({-24, 400, false, u"Arial"});
    ASSERT_NE(font, nullptr);
    for (const std::u16string& text : {std::u16string(u"Latin"), std::u16string(u"Кириллица"),
                                      std::u16string(u"Ελληνικά"),
                                      std::u16string(u"\U0010FFFD\U0010FFFE"),  // no face has these
                                      std::u16string(u"\xD800 lone surrogate")}) {
        const auto image = font->Draw(text, 300, 40, kTextLeft);
        EXPECT_GT(InkOf(image, 300, 40).pixels, 20u);
    }
}

TEST(TextRaster, AlignmentLinesAndClipping) {
    auto font = TextFont::Create({-20, 400, false, u"Arial"});
    ASSERT_NE(font, nullptr);
    const uint32_t w = 300, h = 120;
    const Ink left = InkOf(font->Draw(u"Text", w, h, kTextLeft), w, h);
    const Ink centre = InkOf(font->Draw(u"Text", w, h, kTextCentre | kTextVCentre), w, h);
    const Ink right = InkOf(font->Draw(u"Text", w, h, kTextRight | kTextBottom), w, h);
    EXPECT_LT(left.left, 5);
    EXPECT_NEAR((centre.left + centre.right) / 2.0, w / 2.0, 4);
    EXPECT_NEAR((centre.top + centre.bottom) / 2.0, h / 2.0, 8);
    EXPECT_GT(right.right, static_cast<int>(w) - 5);
    EXPECT_GT(right.bottom, static_cast<int>(h) - 12);
    // Lines break at line feeds only.
    const Ink two = InkOf(font->Draw(u"One\nTwo", w, h, kTextLeft), w, h);
    EXPECT_GT(two.bottom - two.top, font->LineHeight());
    // 100,000 characters on one line are clipped, not laid out into a huge image.
    const auto image = font->Draw(std::u16string(100000, u'x'), w, h, kTextRight);
    EXPECT_EQ(image.size(), size_t{w} * h);
    EXPECT_EQ(font->Draw(u"Text", 0, 10, kTextLeft).size(), 0u);
}

}  // namespace
}  // namespace lumetra
