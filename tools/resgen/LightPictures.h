#pragma once
// The library pictures of the lights: the code rain's glyph strip (40), the glass ball's two
// highlights (58, 59) and its shadow (60).

#include <array>
#include <functional>
#include <vector>

namespace lumetra::resgen {

struct LightPicture {
    int number;
    int width, height;
    // Red, green, blue and alpha (0 … 1, not premultiplied) at a pixel's centre (u, v in 0 … 1).
    std::function<std::array<float, 4>(float u, float v)> shade;
};

std::vector<LightPicture> LightPictures();

}  // namespace lumetra::resgen
