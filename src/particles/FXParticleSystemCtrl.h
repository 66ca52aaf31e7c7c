#pragma once
// The shader-drawn particle layers: their sprites are drawn through an effect file instead of
// the plain sprite draw. DS_FXParticleSystemCtrl adds the effect; DS_GlowEffectCtrl lays a
// coloured glow of the sprites over the scene; DS_StatBaseFXCtrl (through the field-less
// DS_BaseFXCtrl) is the base of the layers whose one particle stands at a centre and follows
// a timeline of its own (explosion, static text). None of these bases is a layer a document
// names by itself; their records appear inside their members' records.

#include "params/FileLink.h"
#include "params/MediaColor.h"
#include "params/ScaledParams.h"
#include "particles/ParticleSystemCtrl.h"

namespace lumetra {

class DS_FXParticleSystemCtrl : public DS_ParticleSystemCtrl {
public:
    LUMETRA_STORED_CLASS(DS_FXParticleSystemCtrl, 1)

    void Fields(FieldVisitor& v) override;
    // The shader-drawn layers do not draw yet: an inert object, noted by the scene.
    std::unique_ptr<DS_ABObj> CreateObject(SceneContext& scene) override;

    DS_HLSLEffectFile effect;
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

    MediaColor glowColour{0};                            // red in the low byte
    UINTSclaleTo<float> strength{0.01f, 0.0f, 100};      // percent; result 1.0 at 100
};

}  // namespace lumetra
