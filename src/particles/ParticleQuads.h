#pragma once
// Writes particles as the quads of a sprite array's locked vertex buffer: one quad of four
// vertices a particle, at its place, turned by its axes, in its colour, with the layer's
// texture coordinates (its flips, or the strip cell every particle shows).

#include <cstddef>
#include <cstdint>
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
        WriteQuad(i, p.position, p.right, p.up, p.halfWidth, p.halfHeight, p.uRange, p.vRange,
                  p.colour);
    }

    // The same from the fields of a particle kept apart (a layer's lanes).
    void WriteQuad(size_t i, const D3DXVECTOR3& position, const D3DXVECTOR3& right,
                   const D3DXVECTOR3& up, float hw, float hh, const float (&uRange)[2],
                   const float (&vRange)[2], uint32_t colour) const {
        const D3DXVECTOR3 origin{position.x - hw * right.x - hh * up.x,
                                 position.y - hw * right.y - hh * up.y,
                                 position.z - hw * right.z - hh * up.z};
        const D3DXVECTOR3 across{2 * hw * right.x, 2 * hw * right.y, 2 * hw * right.z};
        const D3DXVECTOR3 down{2 * hh * up.x, 2 * hh * up.y, 2 * hh * up.z};
        float vTop = vRange[0], vBottom = vRange[1];
        if (flipV) std::swap(vTop, vBottom);
        float uLeft = sheet ? cellLeft : uRange[0], uRight = sheet ? cellRight : uRange[1];
        if (flipH) std::swap(uLeft, uRight);
        DX_V::PCT* v = vertices + 4 * i;
        v[0] = {origin.x + down.x, origin.y + down.y, origin.z + down.z, colour, uLeft, vBottom};
        v[1] = {origin.x, origin.y, origin.z, colour, uLeft, vTop};
        v[2] = {origin.x + across.x + down.x,
                origin.y + across.y + down.y,
                origin.z + across.z + down.z,
                colour,
                uRight,
                vBottom};
        v[3] = {origin.x + across.x, origin.y + across.y, origin.z + across.z, colour, uRight, vTop};
    }
};

}  // namespace lumetra
