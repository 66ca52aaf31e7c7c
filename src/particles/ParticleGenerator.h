#pragma once
// Particle generators: layer descriptions that do all of their particles' work themselves.
// Their runtime object only owns a few quad arrays, which the generator fills and draws. A
// textured generator draws with a list of pictures and an effect; a string generator's
// particles run between two points. These three are bases, never layers by themselves; the
// lightning (LightningGN.h) is the generator a document names.

#include <vector>

#include "params/FileLink.h"
#include "params/MediaColor.h"
#include "params/MediaParamT.h"
#include "scene/ABObjConstructor.h"

namespace lumetra {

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

    std::vector<DS_ImageFileLink> pictures;  // what each quad array draws with
    DS_HLSLEffectFile effect;
    ColourAlpha glowColour;
    ColourAlpha coreColour;
    MediaParamT<int> mode{kCommon};  // how the drawing is laid over the scene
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
