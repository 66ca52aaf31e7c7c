#pragma once
// Small guards shared by the wandering, swaying and atmosphere layers: stored speeds and
// angles can be anything a document holds (NaN, huge), and the sprites they move must stay
// finite.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "platform/render/D3DXMath.h"

namespace lumetra {

// The fastest a layer's sprites move, in pixels a unit of layer time: far beyond any
// picture, yet small enough that positions stay finite for years of playing.
inline constexpr float kMaxSpriteSpeed = 1.0e5f;

// A stored speed as the rules use it: not a number is 0, the magnitude is held to
// kMaxSpriteSpeed.
inline float SaneSpeed(float v) {
    if (std::isnan(v)) return 0.0f;
    return std::clamp(v, -kMaxSpriteSpeed, kMaxSpriteSpeed);
}

// tan of a lean of `degrees`, the lean held to ±89° (a lean of 90° would put the sprite's
// top at infinity) and not a number taken as upright.
inline float LeanTangent(float degrees) {
    if (std::isnan(degrees)) return 0.0f;
    const float lean = std::clamp(degrees, -89.0f, 89.0f);
    return std::tan(lean * std::numbers::pi_v<float> / 180.0f);
}

// A float to an int, toward zero, held to the int range; not a number gives 0.
inline int32_t SaturatedInt(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483520.0f) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// A direction turned by a matrix (rotation only).
inline D3DXVECTOR3 Turned(float x, float y, const D3DXMATRIX& m) {
    const D3DXVECTOR3 axis{x, y, 0};
    D3DXVECTOR3 out;
    D3DXVec3TransformNormal(&out, &axis, &m);
    return out;
}

}  // namespace lumetra
