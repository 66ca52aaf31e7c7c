#pragma once
// An electric discharge: a jagged bolt between two points, one glowing sprite a segment,
// re-shaped ten times a unit of layer time and flickering between the two bolt images of its
// picture.

#include "particles/FXParticleSystemCtrl.h"

namespace lumetra {

class DS_DischargeFXConstructor : public DS_GlowEffectCtrl {
public:
    LUMETRA_STORED_CLASS(DS_DischargeFXConstructor, 1)

    // The resource library's glow effect, which the discharge draws with by default.
    static constexpr uint64_t kLibraryGlowEffect = 97;

    DS_DischargeFXConstructor();
    void Fields(FieldVisitor& v) override;

    // The bolt's ends in picture pixels; placed the first time the layer is put on a picture.
    MediaParamT<D3DXVECTOR3> start;
    MediaParamT<D3DXVECTOR3> end;
    UINTSclaleTo<float> jaggedness{0.01f, 0.0f, 50};  // sideways randomness of a segment
    MediaParamT<int> style{1};  // 0 and other values pick one of two library bolt pictures
    // Seconds between image changes: 0.1 at 0, none (every frame) at 100.
    UINTSclaleTo<float> flickerInterval{-0.001f, 0.1f, 100};
    UINTSclaleTo<float> morphSpeed{0.1f, 0.0f, 50};  // how fast the bolt takes its new shape
};

}  // namespace lumetra
