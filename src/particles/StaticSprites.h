#pragma once
// Sprite layers whose sprites do not travel. A static object stands one picture, turned by an
// angle, at a fixed centre and keeps a box that bounds it; a flower is a static object that
// sways from its base; a discharge is a static object whose strip animation jumps to a random
// cell. Grass is a field of blades standing on the bottom of the area, swaying in a wave.

#include "params/MediaRectangle.h"
#include "particles/ParticleSystemCtrl.h"

namespace lumetra {

// The layer time as an angle of the swing, taken once a frame in double precision: a float
// time would step the swing visibly after some days of playing.
float SwingAngle(double time);

class DS_StatObjConstructor : public DS_ParticleSystemCtrl {
public:
    LUMETRA_STORED_CLASS(DS_StatObjConstructor, 2)

    DS_StatObjConstructor();
    void Fields(FieldVisitor& v) override;
    // A layer placed for the first time stands at the picture's centre; the sprite array
    // shows the editing aids' corner markers.
    std::unique_ptr<DS_ABObj> CreateObject(SceneContext& scene) override;

    // At the centre, turned by the rotation; the box is rewritten to bound the sprite.
    void Spawn(Particle& p) override;
    void UpdateParticles(std::span<Particle> particles, ParticleQuads* quads) override {
        RunRules(particles, quads, [](Particle&) {});
    }

    // The box's corners, for the editing aids.
    Quad CornerQuad() const override;
    bool HitTest(float x, float y) const override;

    // In picture pixels: the sprite's bounding box (left to bottom, rewritten when the sprite
    // is placed) and where it stands (extra1, extra2: the centre x and y).
    MediaRectangle rectangle;
    MediaParamT<unsigned int> rotation{0};  // degrees
    D3DXMATRIX rotationMatrix;              // set by Spawn; not stored
};

class DS_FlowerConstructor : public DS_StatObjConstructor {
public:
    LUMETRA_STORED_CLASS(DS_FlowerConstructor, 1)

    void Fields(FieldVisitor& v) override;
    // Leans by sin(layer time) · sway degrees about the foot of the sprite (the layer time
    // taken once a frame by UpdateParticles).
    void UpdateParticle(Particle& p) override;
    void UpdateParticles(std::span<Particle> particles, ParticleQuads* quads) override {
        frameAngle_ = SwingAngle(time);
        RunRules(particles, quads, [this](Particle& p) { DS_FlowerConstructor::UpdateParticle(p); });
    }

    float sway = 1.5f;  // degrees of lean at the top of the swing

private:
    float frameAngle_ = 0;
};

// A static object whose strip animation shows a random other cell each time it steps.
class DS_DischargeConstructor : public DS_StatObjConstructor {
public:
    LUMETRA_STORED_CLASS(DS_DischargeConstructor, 1)

    void Fields(FieldVisitor& v) override;
    // A random cell other than `frame`; a strip of fewer than two cells keeps cell 0.
    unsigned int NextFrame(unsigned int frame) const override;
};

class DS_GrassConstructor : public DS_ParticleSystemCtrl {
public:
    LUMETRA_STORED_CLASS(DS_GrassConstructor, 1)

    void Fields(FieldVisitor& v) override;

    // A blade rooted at a random place on the area's bottom line, mirrored on a coin.
    void Spawn(Particle& p) override;
    // Leans about its root by s · sway degrees, s a sine wave running across the picture
    // (the layer time taken once a frame by UpdateParticles).
    void UpdateParticle(Particle& p) override;
    void UpdateParticles(std::span<Particle> particles, ParticleQuads* quads) override {
        frameAngle_ = SwingAngle(time);
        RunRules(particles, quads, [this](Particle& p) { DS_GrassConstructor::UpdateParticle(p); });
    }

    float sway = 3.0f;  // degrees of lean at the top of the swing

private:
    float frameAngle_ = 0;
};

}  // namespace lumetra
