#pragma once
// Two lights that lay water over the picture without a simulation: the underwater light runs
// the underwater effect over the whole finished slide; the lake light mirrors the picture
// into a lake in its lower part, shifted by a slowly turning bump map under a coloured haze.
// Neither draws its water yet: both draw as the plain light of their base record.

#include "effects/MaskReference.h"
#include "effects/WaterEffects.h"
#include "lights/Light2D.h"

namespace lumetra {

// (The class name is spelt so in documents.)
class FakeUndervater : public DS_2D_Light {
public:
    LUMETRA_STORED_CLASS(FakeUndervater, 2)

    void Fields(FieldVisitor& v) override;
    bool DrawsItsKind() const override { return false; }

    DS_UnderwaterFX effect;
};

class FakeLake2D : public DS_2D_Light {
public:
    LUMETRA_STORED_CLASS(FakeLake2D, 2)

    FakeLake2D();
    void Fields(FieldVisitor& v) override;
    bool DrawsItsKind() const override { return false; }

    MediaSpeedParam waveSpeed{0.02f, 0.0f, 50};
    UINTSclaleTo<float> textureScale{0.01f, 0.0f, 100};
    UINTSclaleTo<float> horizon{-0.005f, 0.5f, 25};  // where the lake begins
    UINTSclaleTo<float> bumpFade{0.01f, 0.0f, 100};
    UINTSclaleTo<float> hazeAlpha{0.008f, 0.0f, 31};
    UINTSclaleTo<float> hazeFade{0.01f, 0.0f, 58};
    MediaParamT<unsigned int> waveHeight{25};
    MediaParamT<unsigned int> reflectionShift{7};
    MediaParamT<int> placementMode{1};
    MediaColor hazeColour{0x408000u};
    MaskReference bump;  // the bump map kept among the document's textures
};

}  // namespace lumetra
