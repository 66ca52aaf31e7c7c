#pragma once
// Flames over the effect's own area: two noise-like pictures scroll upward at three speeds,
// coloured between two colours. The flame light draws its flame band with the same
// description.

#include "effects/FXConstructor.h"

namespace lumetra {

class DS_FireFX : public DS_FX_Constructor {
public:
    LUMETRA_STORED_CLASS(DS_FireFX, 3)

    DS_FireFX();
    void Fields(FieldVisitor& v) override;

    MediaColor colour1{0x00FFFFu};  // the core: yellow
    MediaColor colour2{0x0000FFu};  // the edges: red
    MediaParamT<int> mode{0};       // stored and copied; nothing reads it
    DS_ImageFileLink pattern;       // library picture 93
    DS_ImageFileLink noise;         // library picture 8
    UINTSclaleTo<float> density{0.01f, -1.0f, 100};
    UINTSclaleTo<float> brightness{0.02f, 0.0f, 15};
    UINTSclaleTo<float> textureScale{0.01f, 0.0f, 100};
};

}  // namespace lumetra
