#pragma once
// The flame light: a band of animated flames along the bottom of the picture, drawn by a fire
// effect right after the picture, and optionally a shimmer over the whole finished slide as if
// seen through rising heat (a distortion pass over the scene copy at the end of the frame).

#include "effects/FireFX.h"
#include "lights/Light2D.h"
#include "params/MediaParamT.h"
#include "params/ScaledParams.h"

namespace lumetra {

class DS_FlameLight : public DS_2D_Light {
public:
    LUMETRA_STORED_CLASS(DS_FlameLight, 2)

    // The heat shimmer: a bump picture scrolled through a distortion effect.
    struct ShimmerPass {
        ShimmerPass();
        DS_ImageFileLink bump;     // library picture 62
        DS_HLSLEffectFile effect;  // library effect 63
        MediaSpeedParam speed{0.001f, 0.0f, 50};
        UINTSclaleTo<float> strength{0.002f, 0.0f, 25};
        UINTSclaleTo<float> bumpScale{-0.009f, 1.0f, 88};
    };

    DS_FlameLight();
    void Fields(FieldVisitor& v) override;
    bool DrawsItsKind() const override { return false; }

    MediaParamT<int> flamesOn{1};
    MediaParamT<int> shimmerOn{1};
    // The band's lower edge lies at (1 + 0.005 × value) × the picture's height.
    MediaParamT<unsigned int> flameHeight{0};
    DS_FireFX fire;  // the fire effect's defaults, with the flame pattern (library picture 7)
    ShimmerPass shimmer;
    // Two picture references that records of version 1 carry after the shimmer. Nothing uses
    // them; they are kept so that such a record is written back as it was read.
    DS_ImageFileLink oldImage1;
    DS_ImageFileLink oldImage2;
};

}  // namespace lumetra
