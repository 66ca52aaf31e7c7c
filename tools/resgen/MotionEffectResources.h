#pragma once
// The resource library's effects that move the picture (sway, expand, ripple, turn, bend,
// falling colour waves), the fire and the flame light's heat shimmer, and the pictures they
// read: flame tongues, turbulence noise and the shimmer's bump.

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace lumetra::resgen {

// (resource number, effect file text): 63 shimmer, 91 move, 92 fire, 102 expand,
// 103 radial wave, 104 waterfall, 105 rotation, 106 bend.
std::vector<std::pair<int, std::string>> MotionEffectFiles();

// Pictures 7 and 93: flame tongues rising from the bottom edge on black, their density in
// every channel and in alpha, tiling across. `seed` varies the tongues.
void FlameTongueTexel(float u, float v, int seed, float rgba[4]);

// Picture 8: tileable grey turbulence, opaque.
void TurbulenceTexel(float u, float v, float rgba[4]);

// Picture 62: the shimmer's bump, tileable smooth noise in red and green around 0.5 (no
// shift), opaque.
void ShimmerBumpTexel(float u, float v, float rgba[4]);

// Picture 124: the demo's hearth at night, a dark stone room whose lower part the flame
// light sets alight.
void HearthTexel(float u, float v, float rgba[4]);

// Every picture above: number, width, height, texel.
struct GeneratedPicture {
    int number;
    int width, height;
    std::function<void(float, float, float[4])> texel;
};
std::vector<GeneratedPicture> MotionPictures();

}  // namespace lumetra::resgen
