#pragma once
// Writes particles as the quads of a sprite array's locked vertex buffer: one quad of four
// vertices a particle, at its place, turned by its axes, in its colour, with the layer's
// texture coordinates (its flips, or the strip cell every particle shows).

#include <cstddef>
#include <utility>

#include "scene/Particle.h"
#include "scene/SpriteGeometry.h"

namespace lumetra {

struct ParticleQuads {
    DX_V::PCT* vertices = nullptr;
    size_t count = 0;  // quads to write: the first `count` particles
    bool flipH = false, flipV = false;
    bool sheet = false;  // every quad shows the strip cell [cellLeft, cellRight]
    float cellLeft = 0, cellRight = 1;

    void Write(size_t i, const Particle& p) const {
        const float hw = p.halfWidth, hh = p.halfHeight;
        const D3DXVECTOR3 origin{p.position.x - hw * p.right.x - hh * p.up.x,
                                 p.position.y - hw * p.right.y - hh * p.up.y,
                                 p.position.z - hw * p.right.z - hh * p.up.z};
        const D3DXVECTOR3 across{2 * hw * p.right.x, 2 * hw * p.right.y, 2 * hw * p.right.z};
        const D3DXVECTOR3 down{2 * hh * p.up.x, 2 * hh * p.up.y, 2 * hh * p.up.z};
        float vTop = p.vRange[0], vBottom = p.vRange[1];
        if (flipV) std::swap(vTop, vBottom);
        float uLeft = sheet ? cellLeft : p.uRange[0], uRight = sheet ? cellRight : p.uRange[1];
        if (flipH) std::swap(uLeft, uRight);
        DX_V::PCT* v = vertices + 4 * i;
        v[0] = {origin.x + down.x, origin.y + down.y, origin.z + down.z, p.colour, uLeft, vBottom};
        v[1] = {origin.x, origin.y, origin.z, p.colour, uLeft, vTop};
        v[2] = {origin.x + across.x + down.x,
                origin.y + across.y + down.y,
                origin.z + across.z + down.z,
                p.colour,
                uRight,
                vBottom};
        v[3] = {
            origin.x + across.x, origin.y + across.y, origin.z + across.z, p.colour, uRight, vTop};
    }
};

}  // namespace lumetra
