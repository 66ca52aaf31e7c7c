#pragma once
// The description base of the particle layers. It carries the sprite properties and adds the
// particle behaviour: each kind of layer spawns and moves its particles through Spawn and
// UpdateParticle, and shares the routines below (initialisation, pulse, colour, the area and
// its edge tests). The runtime object (DS_SpriteArrayObj) owns a clone of the description
// (Clone, with its derived values recomputed by AfterLoad) and calls these every frame:
// TimeStep, then UpdateParticles, one pass that moves every particle and writes its quad.

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>

#include "base/Types.h"
#include "particles/ParticleQuads.h"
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
    // One frame of the layer: every particle moved by the rules and, with `quads`, its quad
    // written (the first quads->count particles). Here UpdateParticle is called through the
    // table; a kind of layer with many particles overrides this with RunRules and its own
    // UpdateParticle called by name, which the compiler can inline.
    virtual void UpdateParticles(std::span<Particle> particles, ParticleQuads* quads) {
        RunRules(particles, quads, [this](Particle& p) { UpdateParticle(p); });
    }

    // A kind of layer may keep its particles' working state apart from their records
    // (flows keep it in lanes, one array a field): SyncRecords brings the records up to date
    // with it, RecordsChanged says the records were changed outside the rules (new particles,
    // a caller's edits), so the next frame starts from them. Others keep none.
    virtual void SyncRecords(std::span<Particle>) {}
    virtual void RecordsChanged() {}

    // A version-1 record carries its frames inline: they are registered with the resource
    // manager as one animated picture, which `picture` then names.
    void ResolvePictures(DS_DocResManager* resources);

    // The count as drawn: held to the sprite array's ceiling.
    uint32_t DrawnCount() const;

    // ---- shared particle routines ----
    void BaseInit(Particle& p);
    void PulseInit(Particle& p);
    void SizeFromScale(Particle& p) const;
    void Pulse(Particle& p, bool respawn) { Pulse(p, respawn, step, pulseMin, pulseMax); }
    // The same with the frame's values at hand.
    void Pulse(Particle& p, bool respawn, float dt, float low, float high) {
        p.pulse += dt * p.pulseStep;
        if (p.pulse < low) {
            if (respawn) Spawn(p);
            p.pulse = low;
            p.pulseStep = -p.pulseStep;
        } else if (p.pulse > high) {
            p.pulse = high;
            p.pulseStep = -p.pulseStep;
        }
    }
    void Colour(Particle& p) const {
        p.colour = ParticleColour(static_cast<float>(transparency.result), p, VertexRgb(colour.value));
    }
    // The vertex colour's RGB bits of a colour stored as 0xBBGGRR.
    static uint32_t VertexRgb(uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
    // ARGB of a particle of the layer's opacity (0–255) and RGB bits.
    static uint32_t ParticleColour(float opacity, const Particle& p, uint32_t rgb) {
        return ParticleColour(opacity, p.pulse, p.edgeFade, rgb);
    }
    static uint32_t ParticleColour(float opacity, float pulse, float edgeFade, uint32_t rgb) {
        const float alpha = opacity * pulse * edgeFade;
        // Truncated toward zero and masked to the byte, as stored documents expect; a value
        // beyond the 32-bit range, or not a number (a broken pulse range), counts as 0.
        // (Written without a branch, so that loops over many particles can be vectorised.)
        const bool inRange = (alpha > -2147483648.0f) & (alpha < 2147483648.0f);
        const float held = inRange ? alpha : 0.0f;
        const uint32_t a = static_cast<uint32_t>(static_cast<int32_t>(held)) & 0xFF;
        return (a << 24) | rgb;
    }
    D3DXVECTOR3 RandomPoint() const;

    // The area's edges in picture pixels.
    float Left() const;
    float Right() const;
    float Top() const;
    float Bottom() const;

    // The edge tests read the area as it was at the start of the frame (AreaForFrame).
    bool GoneLeft(const Particle& p) const { return area_.left > p.position.x + std::fabs(p.halfWidth); }
    bool GoneRight(const Particle& p) const { return area_.right < p.position.x - std::fabs(p.halfWidth); }
    bool GoneDown(const Particle& p) const { return area_.bottom < p.position.y - std::fabs(p.halfHeight); }
    bool GoneUp(const Particle& p) const { return area_.top > p.position.y + std::fabs(p.halfHeight); }
    bool TouchesTop(const Particle& p) const { return area_.top > p.position.y - p.halfHeight; }
    bool TouchesBottom(const Particle& p) const { return area_.bottom < p.position.y + p.halfHeight; }
    bool TouchesLeft(const Particle& p) const { return area_.left > p.position.x - p.halfWidth; }
    bool TouchesRight(const Particle& p) const { return area_.right < p.position.x + p.halfWidth; }
    // Wholly inside the area, touching no edge (whichever way the sprite is mirrored).
    bool InsideArea(const Particle& p) const {
        const float hw = std::fabs(p.halfWidth), hh = std::fabs(p.halfHeight);
        return area_.left < p.position.x - hw && p.position.x + hw < area_.right &&
               area_.top < p.position.y - hh && p.position.y + hh < area_.bottom;
    }
    // Takes the area's edges once for the frame's edge tests.
    void AreaForFrame() { area_ = {Left(), Right(), Top(), Bottom()}; }

    // Height ÷ width of the layer's picture, set by the runtime object from the picture
    // before the first particle is made; not stored.
    float pictureAspect = 1;

protected:
    // One frame: `update` on every particle, each quad written as soon as its particle has
    // moved, in one pass.
    template <class Update>
    void RunRules(std::span<Particle> particles, ParticleQuads* quads, Update&& update) {
        AreaForFrame();
        const size_t written = quads ? std::min<size_t>(quads->count, particles.size()) : 0;
        for (size_t i = 0; i < written; ++i) {
            update(particles[i]);
            quads->Write(i, particles[i]);
        }
        for (size_t i = written; i < particles.size(); ++i) update(particles[i]);
    }

    struct Area {
        float left = 0, right = 0, top = 0, bottom = 0;
    };
    Area area_;  // the area for the frame's edge tests (AreaForFrame)
};

}  // namespace lumetra
