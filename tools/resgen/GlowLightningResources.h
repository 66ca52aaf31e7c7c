#pragma once
// The resource library's effects and pictures of the glowing layers, the lightning, the
// explosion and the static text: effects 97 (glow and discharge), 107 (lightning), 108
// (explosion), 109 (static text); pictures 95 and 98 (the discharge's two bolt sheets), 125
// and 126 (their glows), 127–129 (the lightning's glow ribbon, core ribbon and end dot), 130
// and 131 (the explosion's colour ramp and noise) and 132 (the demo's storm).

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace lumetra::resgen {

std::vector<std::pair<int, std::string>> GlowLightningEffectFiles();

struct GlowLightningPicture {
    int number;
    int width, height;
    std::function<void(float u, float v, float rgba[4])> texel;
};
std::vector<GlowLightningPicture> GlowLightningPictures();

}  // namespace lumetra::resgen
