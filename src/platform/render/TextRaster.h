#pragma once
// Text drawn with the system's fonts (FreeType, faces found by fontconfig): a font is the
// installed face that best matches a family name, weight and italic flag (the Liberation and
// DejaVu families stand in for names no face has), at a pixel height; it draws text into a
// coverage image, one byte a pixel.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

// Text format flags, with the values documents use.
constexpr uint32_t kTextLeft = 0, kTextCentre = 1, kTextRight = 2, kTextVCentre = 4, kTextBottom = 8;

// Where the first of `lineCount` lines of `lineHeight` starts in a box `height` high: at the
// top, ending at the bottom (kTextBottom, which wins) or centred (kTextVCentre); below 0 when
// they do not fit.
inline int64_t FirstLineTop(size_t lineCount, int64_t lineHeight, uint32_t height, uint32_t flags) {
    const int64_t block = static_cast<int64_t>(lineCount) * lineHeight;
    if (flags & kTextBottom) return static_cast<int64_t>(height) - block;
    if (flags & kTextVCentre) return (static_cast<int64_t>(height) - block) / 2;
    return 0;
}

struct FontDescription {
    int32_t height = 32;  // pixels: above 0 the cell (ascent + descent), below 0 the em
    uint32_t weight = 400;  // 100–900; 600 and above is bold
    bool italic = false;
    std::u16string face;  // family name; empty or unknown: the system's default sans face
};

class TextFont {
public:
    // The best installed face for the description at its height × `scale` (heights held to
    // 1–4096 pixels); null when the system has no usable face at all.
    static std::shared_ptr<TextFont> Create(const FontDescription& font, float scale = 1);
    virtual ~TextFont() = default;

    // The file of the face the text is drawn with.
    virtual const std::string& FacePath() const = 0;
    // The family of that face.
    virtual const std::string& FaceFamily() const = 0;
    // The height of a line in pixels.
    virtual int LineHeight() const = 0;
    // Draws `text` into a width × height coverage image (row 0 at the top): lines break at line
    // feeds only, each line aligned by the horizontal flag, the block by the vertical one,
    // everything clipped to the image. A character the face lacks is taken from another
    // installed face that has it, else drawn as the face's missing-glyph shape.
    virtual std::vector<uint8_t> Draw(std::u16string_view text, uint32_t width, uint32_t height,
                                      uint32_t flags) = 0;
};

}  // namespace lumetra
