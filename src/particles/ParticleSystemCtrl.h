#pragma once
// The description base of the particle layers. It carries the sprite properties and adds the
// particle behaviour: each kind of layer spawns and moves its particles through Spawn and
// UpdateParticle, and shares the routines below (initialisation, pulse, colour, the area and
// its edge tests). The runtime object (DS_SpriteArrayObj) owns a clone of the description
// (Clone, with its derived values recomputed by AfterLoad) and calls these every frame:
// TimeStep, UpdateParticle on every particle, then its rebuild.

#include <memory>

#include "scene/BaseSpriteProp.h"
#include "scene/Particle.h"

namespace lumetra {

class DS_DocResManager;

class DS_ParticleSystemCtrl : public DS_BaseSpriteProp {
public:
    // A DS_SpriteArrayObj over a clone of this description (legacy frames registered first).
    std::unique_ptr<DS_ABObj> CreateObject(SceneContext& scene) override;

    virtual void Spawn(Particle&) {}
    virtual void UpdateParticle(Particle&) {}

    // A version-1 record carries its frames inline: they are registered with the resource
    // manager as one animated picture, which `picture` then names.
    void ResolvePictures(DS_DocResManager* resources);

    // The count as drawn: held to the sprite array's ceiling.
    uint32_t DrawnCount() const;

    // ---- shared particle routines ----
    void BaseInit(Particle& p);
    void PulseInit(Particle& p);
    void SizeFromScale(Particle& p) const;
    void Pulse(Particle& p, bool respawn);
    void Colour(Particle& p) const;
    D3DXVECTOR3 RandomPoint() const;

    // The area's edges in picture pixels.
    float Left() const;
    float Right() const;
    float Top() const;
    float Bottom() const;

    bool GoneLeft(const Particle& p) const;
    bool GoneRight(const Particle& p) const;
    bool GoneDown(const Particle& p) const;
    bool GoneUp(const Particle& p) const;
    bool TouchesTop(const Particle& p) const;
    bool TouchesBottom(const Particle& p) const;
    bool TouchesLeft(const Particle& p) const;
    bool TouchesRight(const Particle& p) const;

    // Height ÷ width of the layer's picture, set by the runtime object from the picture
    // before the first particle is made; not stored.
    float pictureAspect = 1;
};

}  // namespace lumetra
