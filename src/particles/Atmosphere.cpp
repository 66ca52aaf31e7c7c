#include "particles/Atmosphere.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/Random.h"
#include "particles/SpriteMath.h"
#include "scene/StoredParams.h"

namespace lumetra {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

void Move(Particle& p, float step) {
    p.position.x += step * p.velocity.x;
    p.position.y += step * p.velocity.y;
}

}  // namespace

DS_FogConstructor::DS_FogConstructor() {
    pulseMin = 0.2f;
    pulseMax = 1.0f;
    transparency.SetValue(50);
}

void DS_FogConstructor::Fields(FieldVisitor& v) {
    v.Float("maxSpeedX", maxSpeedX);
    v.Float("maxSpeedY", maxSpeedY);
    BaseRecord<DS_BaseSpriteProp>(v, *this);
}

void DS_FogConstructor::AfterLoad() {
    maxSpeedX = SaneSpeed(maxSpeedX);
    maxSpeedY = SaneSpeed(maxSpeedY);
}

void DS_FogConstructor::Spawn(Particle& p) {
    p.position = RandomPoint();
    const float vx = RandomBetween(-maxSpeedX, maxSpeedX);
    const float vy = RandomBetween(-maxSpeedY, maxSpeedY);
    p.velocity = {vx, vy, 0};
    p.pulse = RandomBetween(0, 1);
    const float spin = RandomBetween(0, 1) * 0.008f - 0.004f;  // radians a frame
    p.motion = {std::cos(spin), std::sin(spin), 0};
}

void DS_FogConstructor::UpdateParticle(Particle& p) {
    Move(p, step);
    // Breathing between the bounds; a patch is never respawned.
    p.pulse += step * p.pulseStep;
    if (p.pulse < pulseMin) {
        p.pulse = pulseMin;
        p.pulseStep = -p.pulseStep;
    } else if (p.pulse > pulseMax) {
        p.pulse = pulseMax;
        p.pulseStep = -p.pulseStep;
    }
    // Back into the area once the centre is out; the sprite may stick out by its size.
    if (Bottom() < p.position.y) p.velocity.y = -std::fabs(p.velocity.y);
    if (Top() > p.position.y) p.velocity.y = std::fabs(p.velocity.y);
    if (Left() > p.position.x) p.velocity.x = std::fabs(p.velocity.x);
    if (Right() < p.position.x) p.velocity.x = -std::fabs(p.velocity.x);
    // Its own small turn, once a frame drawn. The axes are kept of unit length: a turn
    // repeated for days would otherwise let rounding grow or shrink the patch.
    const float c = p.motion.x, s = p.motion.y;
    const auto turn = [c, s](D3DXVECTOR3& a) {
        const float x = a.x * c - a.y * s, y = a.x * s + a.y * c;
        const float fix = 1.5f - 0.5f * (x * x + y * y);
        a = {x * fix, y * fix, a.z};
    };
    turn(p.right);
    turn(p.up);
    Colour(p);
}

DS_LightingConstructor::DS_LightingConstructor() {
    blend.value = 1;  // additive
    flag = true;
}

void DS_LightingConstructor::Fields(FieldVisitor& v) { BaseRecord<DS_BaseSpriteProp>(v, *this); }

void DS_LightingConstructor::Spawn(Particle& p) {
    SizeFromScale(p);
    // Wholly inside the area; a sprite wider than the area is placed between the crossed
    // bounds.
    const float hw = std::fabs(p.halfWidth), hh = std::fabs(p.halfHeight);
    const float x = RandomBetween(Left() + hw, Right() - hw);
    const float y = RandomBetween(Top() + hh, Bottom() - hh);
    p.position = {x, y, p.position.z};
    const float angle = RandomBetween(0, 1) * kPi / 4 - kPi / 8;
    const float side = RandomCoin() ? -1.0f : 1.0f;
    D3DXMATRIX turn;
    D3DXMatrixRotationZ(&turn, angle);
    p.right = Turned(side, 0, turn);
    p.up = Turned(0, 1, turn);
    p.pulse = 0;
}

void DS_LightingConstructor::UpdateParticle(Particle& p) {
    if (p.pulse != 0) {
        p.pulse -= step * 6;
        if (time - p.lastChange > 0.15) {
            p.lastChange = time;
            if (RandomCoin()) p.pulse = 1;  // the bolt flickers back
        }
    }
    if (p.pulse == 0) {
        if (time - p.lastChange > 1) {
            p.lastChange = time;
            if (RandomCoin()) {  // a new bolt somewhere else
                Spawn(p);
                p.pulse = 1;
            }
        }
    }
    if (p.pulse < 0) {
        p.pulse = 0;
        p.lastChange = time;
    }
    Colour(p);
}

void DS_GodRayConstructor::Fields(FieldVisitor& v) {
    Param(v, "tilt", tilt);
    BaseRecord<DS_BaseSpriteProp>(v, *this);
}

float DS_GodRayConstructor::Slant(unsigned int tilt) {
    const float degrees = static_cast<float>(tilt);
    float t = degrees >= 180 ? 360 - degrees : 180 - degrees;
    // A tilt beyond a turn: the cotangent repeats every 180°.
    if (!(t >= 0 && t <= 180)) {
        t = std::fmod(t, 180.0f);
        if (t < 0) t += 180;
    }
    t = std::clamp(t, 1.0f, 179.0f);
    return 1.0f / std::tan(t * kPi / 180);
}

void DS_GodRayConstructor::Spawn(Particle& p) {
    p.position = {RandomBetween(Left(), Right()), (Bottom() - Top()) / 2, 0};
    p.motion = {};
    p.velocity = {RandomBetween(0, 1) * 20 - 10, 0, 0};
    p.halfWidth = static_cast<float>(size.value) * 0.5f;
    p.halfHeight = PictureHeight() * 0.5f;  // as high as the picture
    p.up = {Slant(tilt.value), 1, 0};
    p.pulse = RandomBetween(0, 1);
}

void DS_GodRayConstructor::UpdateParticle(Particle& p) {
    if (time - p.lastChange > 0.25) {
        p.lastChange = time;
        if (RandomCoin()) p.velocity = {RandomBetween(-10, 10), 0, 0};
    }
    Move(p, step);
    Pulse(p, true);
    Colour(p);
}

DS_SparkleConstructor::DS_SparkleConstructor() { flag = true; }

void DS_SparkleConstructor::Fields(FieldVisitor& v) { BaseRecord<DS_BaseSpriteProp>(v, *this); }

void DS_SparkleConstructor::Spawn(Particle& p) {
    const float vx = RandomBetween(0, 1) * 50 - 25;
    const float vy = RandomBetween(0, 1) * 50 - 25;
    p.velocity = {vx, vy, 0};
    p.motion = {};
    p.position = RandomPoint();
    p.pulse = RandomBetween(0, 1);
}

void DS_SparkleConstructor::UpdateParticle(Particle& p) {
    Move(p, step);
    Pulse(p, true);
    Colour(p);
    const float b = static_cast<float>(size.value) * p.scale * 0.5f;
    // A pulse without bounds (a pulse range that is not a number) is held for the size, so
    // that the sprite stays finite; not a number sizes as pulse 0.
    const float pulse = std::isnan(p.pulse) ? 0.0f : std::clamp(p.pulse, -100.0f, 100.0f);
    p.halfWidth = b / 2 + b / 2 * pulse;
    p.halfHeight = b / 2 + pulse * p.halfWidth / 2;
}

}  // namespace lumetra
