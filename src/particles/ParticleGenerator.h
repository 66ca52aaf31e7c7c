#pragma once
// Particle generators: layer descriptions that do all of their particles' work themselves.
// Their runtime object only owns a few quad arrays, which the generator fills and draws. A
// textured generator draws with a list of pictures and an effect; a string generator's
// particles run between two points. These three are bases, never layers by themselves; the
// lightning (LightningGN.h) is the generator a document names.

#include <memory>
#include <vector>

#include "base/DsString.h"
#include "params/FileLink.h"
#include "params/MediaColor.h"
#include "params/MediaParamT.h"
#include "scene/ABObjConstructor.h"
#include "scene/DocResManager.h"
#include "scene/SpriteGeometry.h"

namespace lumetra {

class DS_ABRender;
class DS_ParticlesObj;
class Effect;

class DS_ParticleGenerator : public DS_ABObj_Constructor {
public:
    LUMETRA_STORED_CLASS(DS_ParticleGenerator, 1)

    void Fields(FieldVisitor& v) override;
};

class DS_TexParticleGenerator : public DS_ParticleGenerator {
public:
    LUMETRA_STORED_CLASS(DS_TexParticleGenerator, 1)

    enum Mode : int { kCommon = 0, kScreen = 1, kColorDodge = 2, kSum = 3 };

    void Fields(FieldVisitor& v) override;
    // A DS_ParticlesObj over a clone of this generator.
    std::unique_ptr<DS_ABObj> CreateObject(SceneContext& scene) override;

    // Called once by the runtime object on its clone: takes the pictures and the effect.
    virtual void PrepareObject(DS_ParticlesObj& object);
    virtual void Update(double t, DS_ParticlesObj& object) = 0;
    virtual void Draw(DS_ABRender& render, DS_ParticlesObj& object) = 0;
    // Modes 1 and 2 redraw the scene behind with the drawing laid over it.
    virtual bool UsesBackground() const { return mode.value == kScreen || mode.value == kColorDodge; }
    // The class's own library effect, drawn with when the stored one cannot run here.
    virtual uint64_t OwnEffect() const { return 0; }

    std::vector<DS_ImageFileLink> pictures;  // what each quad array draws with
    DS_HLSLEffectFile effect;
    ColourAlpha glowColour;
    ColourAlpha coreColour;
    MediaParamT<int> mode{kCommon};  // how the drawing is laid over the scene

    // Not stored: taken by PrepareObject.
    std::vector<PictureEntry> entries;  // one a picture, in order
    std::shared_ptr<Effect> loadedEffect;
    ds_string guid;  // names the generator's target in the resource manager
};

class DS_StringGenerator : public DS_TexParticleGenerator {
public:
    LUMETRA_STORED_CLASS(DS_StringGenerator, 1)

    void Fields(FieldVisitor& v) override;

    // The two ends in picture pixels (x right, y down).
    MediaParamT<D3DXVECTOR3> start;
    MediaParamT<D3DXVECTOR3> end;
};

}  // namespace lumetra

namespace lumetra {

// The runtime object of a generator: a few sprite arrays and the number of quads used in
// each, which the generator fills and draws.
class DS_ParticlesObj : public DS_ABObj {
public:
    explicit DS_ParticlesObj(std::unique_ptr<DS_TexParticleGenerator> generator);

    void Draw(DS_ABRender& render) override;
    void Update(double t) override;
    void DeviceReset() override {}
    bool UsesBackground() const override;
    bool HasNothingToDraw() const override;

    DS_TexParticleGenerator& Generator() const {
        return static_cast<DS_TexParticleGenerator&>(*Description());
    }
    // Makes exactly n sprite arrays (with no quads).
    void SetArrayCount(size_t n);
    // Array i holds at least n quads (grown, never shrunk); n quads are used.
    void EnsureQuads(size_t i, uint32_t n);
    // The vertices of array i, locked; null when they cannot be. UnlockArray ends the writes.
    DX_V::PCT* LockArray(size_t i);
    void UnlockArray(size_t i);

    std::vector<std::unique_ptr<DS_SpriteArrayT<DX_V::PCT>>> arrays;
    std::vector<uint32_t> quadCounts;
};

}  // namespace lumetra
