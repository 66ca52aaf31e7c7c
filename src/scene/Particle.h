#pragma once
// One sprite of a particle layer, moved by its layer description's rules and written as one
// quad of the layer's sprite array.

#include <cstdint>

#include "platform/render/D3DXMath.h"

namespace lumetra {

struct Particle {
    // Read or written by the rules and the quad writer every frame.
    D3DXVECTOR3 position;  // centre of the sprite in picture pixels
    D3DXVECTOR3 motion;    // the layer's own use (flow: the signs of the motion on each axis)
    D3DXVECTOR3 velocity;  // pixels per unit of layer time (flow: z holds the drift)
    D3DXVECTOR3 right{1, 0, 0}, up{0, 1, 0};
    float halfWidth = 0, halfHeight = 0;  // a negative half width mirrors the sprite
    float scale = 1;
    float pulse = 1;       // factor of the layer's opacity
    float pulseStep = 0;   // signed rate of the pulse
    // The fade of the edge rules for layers whose pulse is a twinkle of its own (rain);
    // 1 for the others. The opacity is multiplied by it.
    float edgeFade = 1;
    float edgeClock = 0;   // layer time not yet taken by the edge rules' turns
    uint32_t colour = 0;   // ARGB of all four vertices
    int32_t edge = -1;     // the area edge handling the particle, or -1
    bool reappearing = false;
    bool stopped = false;  // held in place while waiting at an edge
    float vRange[2] = {0, 1};  // v at the upper edge, at the lower edge
    float uRange[2] = {0, 1};  // u at the left edge, at the right edge

    // Read now and then: at a change of course, while waiting at an edge, at a respawn.
    double lastChange = 0;  // layer time of the last random change of course
    double resumeTime = 0;  // layer time after which a waiting particle comes back
    double waitClock = 0;
    float aspect = 1;  // height ÷ width of the picture (of one strip cell)
};

}  // namespace lumetra
