#pragma once
// Swimming and flying creatures: sprites that wander inside the layer's area with occasional
// changes of course, facing the way they move. The fish is the family head; a bird keeps up
// a brisk pace; a ghost fades in and out and reappears elsewhere.

#include "particles/ParticleSystemCtrl.h"

namespace lumetra {

class DS_FishConstructor : public DS_ParticleSystemCtrl {
public:
    LUMETRA_STORED_CLASS(DS_FishConstructor, 1)

    void Fields(FieldVisitor& v) override;
    // Stored speeds that are not numbers or beyond any picture are held (SaneSpeed).
    void AfterLoad() override;

    // A random course within the speeds, a random place in the area; a fish swimming left
    // faces left (negative half width, mirrored texture).
    void Spawn(Particle& p) override;
    // Swims on, turns back once wholly out at the sides or touching the top or bottom, and
    // once a second of slide time may change course (keeping its horizontal heading).
    void UpdateParticle(Particle& p) override;
    void UpdateParticles(std::span<Particle> particles, ParticleQuads* quads) override {
        RunRules(particles, quads, [this](Particle& p) { DS_FishConstructor::UpdateParticle(p); });
    }

    float maxSpeedX = 80;  // pixels a unit of layer time
    float maxSpeedY = 50;
};

// A fish that never hovers. Its record frames a complete fish record.
class DS_BirdConstructor : public DS_FishConstructor {
public:
    LUMETRA_STORED_CLASS(DS_BirdConstructor, 1)

    void Fields(FieldVisitor& v) override;
    // The fish's rules, then both speeds held to at least 0.7 of their maximum.
    void UpdateParticle(Particle& p) override;
    void UpdateParticles(std::span<Particle> particles, ParticleQuads* quads) override {
        RunRules(particles, quads, [this](Particle& p) { DS_BirdConstructor::UpdateParticle(p); });
    }
};

// A fish that fades in and out. Its record frames a complete fish record; the ghost's own
// defaults (slower, half transparent, pulsing) hold until that record sets them.
class DS_GhostConstructor : public DS_FishConstructor {
public:
    LUMETRA_STORED_CLASS(DS_GhostConstructor, 1)

    DS_GhostConstructor();
    void Fields(FieldVisitor& v) override;
    void Spawn(Particle& p) override;
    // The fish's rules and the pulse: a ghost faded out reappears elsewhere on a new course.
    void UpdateParticle(Particle& p) override;
    void UpdateParticles(std::span<Particle> particles, ParticleQuads* quads) override {
        RunRules(particles, quads, [this](Particle& p) { DS_GhostConstructor::UpdateParticle(p); });
    }
};

}  // namespace lumetra
