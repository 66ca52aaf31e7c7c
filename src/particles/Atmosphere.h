#pragma once
// Light and weather over the picture: slowly drifting, breathing and turning fog patches;
// lightning flashes at random places; slanted rays of light standing the whole picture high;
// twinkling stars that grow and shrink with their brightness.

#include "particles/ParticleSystemCtrl.h"

namespace lumetra {

class DS_FogConstructor : public DS_ParticleSystemCtrl {
public:
    LUMETRA_STORED_CLASS(DS_FogConstructor, 1)

    DS_FogConstructor();
    void Fields(FieldVisitor& v) override;
    // Stored speeds that are not numbers or beyond any picture are held (SaneSpeed).
    void AfterLoad() override;

    // A random place, course and breath, and a small turn of its own (motion x and y hold
    // its cosine and sine: fog sets no other motion).
    void Spawn(Particle& p) override;
    // Drifts, breathes between the pulse bounds (never respawned), turns back once its
    // centre is out of the area, and turns by its own angle every frame drawn.
    void UpdateParticle(Particle& p) override;
    void UpdateParticles(std::span<Particle> particles, ParticleQuads* quads) override {
        RunRules(particles, quads, [this](Particle& p) { DS_FogConstructor::UpdateParticle(p); });
    }

    float maxSpeedX = 40;  // pixels a unit of layer time
    float maxSpeedY = 40;
};

// Lightning flashes (the class name is stored so). Its record is the sprite record alone.
class DS_LightingConstructor : public DS_ParticleSystemCtrl {
public:
    LUMETRA_STORED_CLASS(DS_LightingConstructor, 1)

    DS_LightingConstructor();
    void Fields(FieldVisitor& v) override;

    // A dark bolt wholly inside the area, turned by up to 22.5° and mirrored on a coin.
    void Spawn(Particle& p) override;
    // A lit bolt fades within 1/6 unit of layer time and may flicker back every 0.15; a dark
    // one may strike anew elsewhere once a unit.
    void UpdateParticle(Particle& p) override;
    void UpdateParticles(std::span<Particle> particles, ParticleQuads* quads) override {
        RunRules(particles, quads, [this](Particle& p) { DS_LightingConstructor::UpdateParticle(p); });
    }
};

class DS_GodRayConstructor : public DS_ParticleSystemCtrl {
public:
    LUMETRA_STORED_CLASS(DS_GodRayConstructor, 1)

    void Fields(FieldVisitor& v) override;

    // A ray as high as the picture at a random place along the area, slanted by the tilt.
    void Spawn(Particle& p) override;
    // Drifts sideways (a new drift on a coin four times a unit) and pulses; a ray faded out
    // comes back elsewhere.
    void UpdateParticle(Particle& p) override;
    void UpdateParticles(std::span<Particle> particles, ParticleQuads* quads) override {
        RunRules(particles, quads, [this](Particle& p) { DS_GodRayConstructor::UpdateParticle(p); });
    }

    // The x of the up axis for a tilt: 90 and 270 upright, 80 and 100 leaning 10° to
    // either side. A tilt of 0 or 180 (a ray lying flat) is held to a lean of 89°.
    static float Slant(unsigned int tilt);

    MediaParamT<unsigned int> tilt{80};  // degrees; 90 and 270 stand upright
};

// Twinkling stars. Its record is the sprite record alone.
class DS_SparkleConstructor : public DS_ParticleSystemCtrl {
public:
    LUMETRA_STORED_CLASS(DS_SparkleConstructor, 1)

    DS_SparkleConstructor();
    void Fields(FieldVisitor& v) override;

    void Spawn(Particle& p) override;
    // Drifts and pulses (respawned when faded out); grows with its brightness, square at
    // the bounds of the pulse whatever the picture's proportions.
    void UpdateParticle(Particle& p) override;
    void UpdateParticles(std::span<Particle> particles, ParticleQuads* quads) override {
        RunRules(particles, quads, [this](Particle& p) { DS_SparkleConstructor::UpdateParticle(p); });
    }
};

}  // namespace lumetra
