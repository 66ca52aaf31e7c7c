#include "params/MediaDirection.h"

#include <cmath>

namespace lumetra {

namespace {
// The single-precision π the stored angles were authored against.
constexpr float kPi = 3.1415927f;
}  // namespace

void MediaDirection::UpdateVectors() {
    const float angle = static_cast<float>(value) * kPi / 180.0f;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    direction = {c, s, 0.0f, 1.0f};
    side = {-s, c, 0.0f, 1.0f};
}

}  // namespace lumetra
