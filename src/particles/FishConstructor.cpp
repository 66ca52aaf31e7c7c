/*
 * Sets the rules for fish, birds and ghosts. Spawn gives each sprite a random velocity within ±max
 * speeds and a random place in the area. UpdateParticle moves it by step, points its velocity back
 * inward at the edges, and may redraw its course once a second of slide time. The bird and the
 * ghost run the fish rules first and then add their own: the bird lifts slow speeds, and the ghost
 * pulses and recolours.
 */
#include "particles/FishConstructor.h"

#include <cmath>

#include "base/Random.h"
#include "document/FieldVisitor.h"
#include "particles/SpriteMath.h"

namespace lumetra {

void DS_FishConstructor::Fields(FieldVisitor& v) {
    v.Float("maxSpeedX", maxSpeedX);
    v.Float("maxSpeedY", maxSpeedY);
    BaseRecord<DS_BaseSpriteProp>(v, *this);
}

void DS_FishConstructor::AfterLoad() {
    maxSpeedX = SaneSpeed(maxSpeedX);
    maxSpeedY = SaneSpeed(maxSpeedY);
}

void DS_FishConstructor::Spawn(Particle& p) {
    const float vx = RandomBetween(-maxSpeedX, maxSpeedX);
    const float vy = RandomBetween(-maxSpeedY, maxSpeedY);
    p.velocity = {vx, vy, 0};
    p.motion = {};
    p.position = RandomPoint();
    SizeFromScale(p);
    Colour(p);
    // The sign of halfWidth sets which way the sprite faces.
    if (vx < 0) p.halfWidth = -p.halfWidth;
}

void DS_FishConstructor::UpdateParticle(Particle& p) {
    p.position.x += step * p.velocity.x;
    p.position.y += step * p.velocity.y;
    // Sideways a fish leaves the area wholly before it turns; it faces the way it swims.
    if (GoneLeft(p)) {
        p.velocity.x = std::fabs(p.velocity.x);
        p.halfWidth = std::fabs(p.halfWidth);
    } else if (GoneRight(p)) {
        p.velocity.x = -std::fabs(p.velocity.x);
        p.halfWidth = -std::fabs(p.halfWidth);
    }
    if (TouchesTop(p)) {
        p.velocity.y = std::fabs(p.velocity.y);
    } else if (TouchesBottom(p)) {
        p.velocity.y = -std::fabs(p.velocity.y);
    }
    // Once a second of slide time, whatever the layer's speed.
    if (lastTime - p.lastChange > 1) {
        p.lastChange = lastTime;
        if (RandomCoin()) {
            const float vx = RandomBetween(-maxSpeedX, maxSpeedX);
            p.velocity.x = std::copysign(vx, p.velocity.x);
            p.velocity.y = RandomBetween(-maxSpeedY, maxSpeedY);
            p.velocity.z = 0;
        }
    }
}

void DS_BirdConstructor::Fields(FieldVisitor& v) {
    BaseRecord<DS_FishConstructor>(v, *this);
}

void DS_BirdConstructor::UpdateParticle(Particle& p) {
    DS_FishConstructor::UpdateParticle(p);
    // A slow climb or descent is stretched into the upper part of the speed range.
    if (std::fabs(p.velocity.y) < 0.7f * maxSpeedY) {
        p.velocity.y = std::copysign(0.7f * maxSpeedY + std::fabs(p.velocity.y) * 0.3f / 0.7f,
                                     p.velocity.y);
    }
    if (std::fabs(p.velocity.x) < 0.7f * maxSpeedX) {
        // The speed is redrawn in [0.7 × max, max] and keeps its heading.
        p.velocity.x = std::copysign(RandomBetween(0.7f * maxSpeedX, maxSpeedX), p.velocity.x);
    }
}

DS_GhostConstructor::DS_GhostConstructor() {
    maxSpeedX = 50;
    pulseRate = 0.66f;
    transparency.SetValue(50);
    scaleMin = scaleMax = 1.0f;
}

void DS_GhostConstructor::Fields(FieldVisitor& v) {
    BaseRecord<DS_FishConstructor>(v, *this);
}

void DS_GhostConstructor::Spawn(Particle& p) {
    DS_FishConstructor::Spawn(p);
    // Each ghost starts at a random point of its pulse, so the ghosts fade out of step with each
    // other.
    p.pulse = RandomBetween(0, 1);
}

void DS_GhostConstructor::UpdateParticle(Particle& p) {
    DS_FishConstructor::UpdateParticle(p);
    // The pulse is set before the colour, so the colour follows this frame's pulse.
    Pulse(p, true);
    Colour(p);
}

}  // namespace lumetra
