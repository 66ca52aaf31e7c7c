#pragma once
// The sprites of the creature, swaying and atmosphere layers (library pictures 113 to 122)
// and a meadow to show them over (123), drawn procedurally: each a texel function over (u, v) in [0, 1)², v down.

#include <functional>
#include <vector>

namespace lumetra::resgen {

struct SpritePicture {
    int number;
    int width, height;
    // Straight (not premultiplied) red, green, blue, alpha in [0, 1].
    std::function<void(float u, float v, float rgba[4])> texel;
};

std::vector<SpritePicture> ParticleSprites();

}  // namespace lumetra::resgen
