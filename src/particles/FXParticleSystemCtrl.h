#pragma once
// The shader-drawn particle layers: their sprites are drawn through an effect file instead of
// the plain sprite draw. DS_FXParticleSystemCtrl adds the effect; DS_GlowEffectCtrl lays a
// coloured glow of the sprites over the scene; DS_StatBaseFXCtrl (through the field-less
// DS_BaseFXCtrl) is the base of the layers whose one particle stands at a centre and follows
// a timeline of its own (explosion, static text). None of these bases is a layer a document
// names by itself; their records appear inside their members' records.

#include <memory>

#include "params/FileLink.h"
#include "params/MediaColor.h"
#include "params/ScaledParams.h"
#include "particles/ParticleSystemCtrl.h"

namespace lumetra {

class DS_ABRender;
class Effect;
class Texture;

class DS_FXParticleSystemCtrl : public DS_ParticleSystemCtrl {
public:
    LUMETRA_STORED_CLASS(DS_FXParticleSystemCtrl, 1)

    void Fields(FieldVisitor& v) override;
    // A layer of this base alone draws nothing: an inert object, noted by the scene.
    std::unique_ptr<DS_ABObj> CreateObject(SceneContext& scene) override;

    // Loads the effect the link names (replacing the one held). A stored effect that cannot
    // run here is replaced by the class's own library effect (OwnEffect), saying so once.
    virtual void PrepareEffect();
    // The class's own library effect; 0 when it has none.
    virtual uint64_t OwnEffect() const { return 0; }

    DS_HLSLEffectFile effect;
    std::shared_ptr<Effect> loadedEffect;  // not stored; null until PrepareEffect
};

// Adds no fields; its record only frames the effect record.
class DS_BaseFXCtrl : public DS_FXParticleSystemCtrl {
public:
    LUMETRA_STORED_CLASS(DS_BaseFXCtrl, 1)

    void Fields(FieldVisitor& v) override;
};

class DS_StatBaseFXCtrl : public DS_BaseFXCtrl {
public:
    LUMETRA_STORED_CLASS(DS_StatBaseFXCtrl, 2)

    void Fields(FieldVisitor& v) override;
    // A DS_FXObj over a clone of this description.
    std::unique_ptr<DS_ABObj> CreateObject(SceneContext& scene) override;
    // Places the particle at the picture's centre the first time the layer is put on one.
    void PrepareEffect() override;
    // Sets the effect's technique and parameters before the particle is drawn; false when
    // there is nothing to draw this frame.
    virtual bool SetEffectParams(DS_ABRender& render) = 0;

    // Where the particle stands, in picture pixels. Placed at the picture's centre the first
    // time the layer is put on a picture; a description made outside a scene starts at 0.
    MediaParamT<D3DXVECTOR3> centre;
    // Two sizes in pixels whose meaning is the member's (the static text's width and height);
    // stored from version 2.
    MediaParamT<unsigned int> width{0};
    MediaParamT<unsigned int> height{0};
};

class DS_GlowEffectCtrl : public DS_FXParticleSystemCtrl {
public:
    LUMETRA_STORED_CLASS(DS_GlowEffectCtrl, 1)

    void Fields(FieldVisitor& v) override;
    // A DS_GlowingObj over a clone of this description.
    std::unique_ptr<DS_ABObj> CreateObject(SceneContext& scene) override;
    // The effect, then the glow texture (first frame of picture2) and the sprite texture
    // (first frame of the picture).
    void PrepareEffect() override;
    uint64_t OwnEffect() const override { return kLibraryGlowEffect; }
    // Once a frame, before the clock steps.
    virtual void Animate() {}

    // The resource library's glow effect.
    static constexpr uint64_t kLibraryGlowEffect = 97;

    MediaColor glowColour{0};                            // red in the low byte
    UINTSclaleTo<float> strength{0.01f, 0.0f, 100};      // percent; result 1.0 at 100

    // Not stored: taken by PrepareEffect.
    std::shared_ptr<Texture> glowTexture, spriteTexture;

protected:
    // The picture entries the textures are taken from.
    void TakeTextures(const DS_FileLink3& sprite, const DS_FileLink3& glow);
};

}  // namespace lumetra
