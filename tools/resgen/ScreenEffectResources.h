#pragma once
// The resource library's screen effects (effect files in our own format, GLSL inside) and
// the water effect's bump image.

#include <string>
#include <utility>
#include <vector>

namespace lumetra::resgen {

// A screen effect file: "Scale" (float2 or float4) takes picture coordinates to square effect
// units, "Mask" says where the effect applies, "Background" (sampled with the given address
// mode) is what it redraws; `declarations` adds parameters and `body` defines
// `vec4 EffectColour(vec2 uv)`. Gives the techniques "Main" and "MainFX".
std::string ScreenEffectFile(const std::string& scaleType, const std::string& backgroundAddress,
                             const std::string& declarations, const std::string& body);

// (resource number, effect file text) of every screen effect: 75 background copy, 76 light,
// 77 waves, 78 pattern brush, 88 underwater, 90 water.
std::vector<std::pair<int, std::string>> ScreenEffectFiles();

// Shared texture 2, the lake light's height field, at (u, v) in [0, 1)²: grey ripples that
// tile, 0.5 at rest.
float LakeRippleHeight(float u, float v);

// Picture 89, the water effect's bump image, at (u, v) in [0, 1)²: the surface normal's x
// and y in red and green (0.5 is flat), the height in blue, opaque. It tiles.
void WaterBumpTexel(float u, float v, float rgba[4]);

}  // namespace lumetra::resgen
