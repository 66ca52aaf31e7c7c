#pragma once
// Colours. A stored colour is a 32-bit 0x00BBGGRR word (red in the low byte); drawing wants
// 0xAARRGGBB with the alpha taken from a transparency percent.

#include <cstdint>

#include "params/MediaParamT.h"
#include "params/ScaledParams.h"

namespace lumetra {

class MediaColor : public MediaParamT<uint32_t> {
public:
    using MediaParamT<uint32_t>::MediaParamT;
};

// The ARGB word for drawing: `alpha` on top, then the stored red, green and blue.
constexpr uint32_t ArgbFromColorref(uint32_t colour, uint8_t alpha) {
    const uint32_t red = colour & 0xFFu;
    const uint32_t green = (colour >> 8) & 0xFFu;
    const uint32_t blue = (colour >> 16) & 0xFFu;
    return (uint32_t{alpha} << 24) | (red << 16) | (green << 8) | blue;
}

// The scaling that turns a transparency percent into an alpha byte: 255 at 0 %, 0 at 100 %.
// Owners that keep one transparency for several things configure their own
// UINTSclaleTo<unsigned char> with it.
constexpr float kTransparencyScale = -2.55f;
constexpr float kTransparencyOffset = 255.0f;

// A colour with its own transparency, for owners that keep the two together.
struct ColourAlpha {
    MediaColor colour{0xFFFFFFu};
    UINTSclaleTo<unsigned char> transparency{kTransparencyScale, kTransparencyOffset};

    uint8_t Alpha() const { return transparency.result; }
    uint32_t Argb() const { return ArgbFromColorref(colour.value, Alpha()); }
};

}  // namespace lumetra
