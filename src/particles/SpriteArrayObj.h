#pragma once
// The runtime object of the fixed-function particle layers: the particle list of a layer
// description, written every frame as the quads of one sprite array and drawn by the slide's
// light with the layer's picture (one texture a frame of an animated picture).

#include <memory>
#include <vector>

#include "params/ControlSet.h"
#include "particles/ParticleQuads.h"
#include "particles/ParticleRecords.h"
#include "scene/AnimatedTexture.h"
#include "scene/Particle.h"
#include "scene/SpriteGeometry.h"

namespace lumetra {

class DS_ParticleSystemCtrl;

// A sprite array whose quads are the particles of a layer description.
class ParticleGeomArray : public DS_SpriteArrayT<DX_V::PCT> {
public:
    explicit ParticleGeomArray(std::unique_ptr<DS_ParticleSystemCtrl> description);
    ~ParticleGeomArray() override;

    // Buffers for n quads and, while the list is shorter, new particles, each initialised
    // and spawned. The list never shrinks: surplus particles move on but are not written.
    // n = 0 changes nothing; n is held to kMaxSpriteQuads.
    void SetParticleCount(unsigned int n);
    // Writes the first `count` particles into the vertex buffer.
    void Rebuild();
    // Locks the vertex buffer and sets `quads` up for this frame's writes (stepping the
    // strip cell); false when there is nothing to write. EndQuads unlocks it.
    bool BeginQuads(ParticleQuads& quads);
    void EndQuads();
    // One frame of the rules on every particle, with `quads` when they are written; the
    // records are left current when a caller reads them.
    void RunFrame(ParticleQuads* quads);

    DS_ParticleSystemCtrl& Controller() const { return *controller; }

    DS_ParticleSystemCtrl* controller;  // the description the object owns
    ParticleRecords particles{controller};
    double sheetClock = 0;  // layer time of the last strip frame change
    int32_t sheetFrame = 0;
    // The vertex buffer holds the particles: a still layer rewrites it only when its picture
    // changes, so a new buffer must be written once whatever the picture does.
    bool written = false;

protected:
    // Binds SetParticleCount to the description's count (and calls it at once).
    void BindCount();

private:
    ControlSet<ParticleGeomArray> controls_{this};
};

class DS_SpriteArrayObj : public AnimatedTexture<ParticleGeomArray>, public TexturedSpriteMesh {
public:
    explicit DS_SpriteArrayObj(std::unique_ptr<DS_ParticleSystemCtrl> description);

    void Draw(DS_ABRender& render) override;
    // A count of 0 draws nothing (the buffers of the last count are kept, not drawn).
    bool HasNothingToDraw() const override;
    void Update(double t) override;
    void DeviceReset() override;
    bool HitTest(float x, float y) const override;

    const DS_IndexedMesh<DX_V::PCT>& Mesh() const override { return *this; }
    bool BindFrame(Device& device) override;
    const std::shared_ptr<Texture>& SecondLayer() const override { return secondLayer; }
    bool Additive() const override;

    std::shared_ptr<Texture> secondLayer;  // first frame of picture2, when it names a file
    bool plain = false;                    // marker style of the editing aids
};

}  // namespace lumetra
