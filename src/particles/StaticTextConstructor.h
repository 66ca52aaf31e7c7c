#pragma once
// A text in a font, rendered into a picture of its own and shown at the layer's centre with
// fade-in, hold and fade-out on a repeating millisecond timeline.

#include "params/FontMediaParam.h"
#include "particles/FXParticleSystemCtrl.h"

namespace lumetra {

class DS_StaticTextConstructor : public DS_StatBaseFXCtrl {
public:
    LUMETRA_STORED_CLASS(DS_StaticTextConstructor, 1)

    enum VerticalAlignment : int { kTop = 0, kMiddle = 1, kBottom = 2 };
    enum HorizontalAlignment : int { kLeft = 0, kCentre = 1, kRight = 2 };

    DS_StaticTextConstructor();
    void Fields(FieldVisitor& v) override;

    MediaParamT<int> verticalAlignment{kTop};
    MediaParamT<int> horizontalAlignment{kLeft};
    MediaParamT<ds_string> text;
    FontMediaParam font;
    MediaParamT<unsigned int> fadeIn{0};  // the timeline, in milliseconds
    MediaParamT<unsigned int> fadeOut{0};
    MediaParamT<unsigned int> hold{0};
    MediaParamT<unsigned int> delay{0};
};

}  // namespace lumetra
