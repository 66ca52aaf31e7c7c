#pragma once
// The glass ball light: the finished slide refracted inside a glass ball, with highlights over
// it, a shadow under it and a backdrop around it. The scene in the ball stands still, scrolls
// sideways or wobbles.

#include "lights/Light2D.h"
#include "params/MediaColor.h"
#include "params/MediaParamT.h"
#include "params/ScaledParams.h"
#include "scene/LibraryNames.h"

namespace lumetra {

class DS_GlassBallLight : public DS_2D_Light {
public:
    LUMETRA_STORED_CLASS(DS_GlassBallLight, 1)

    enum MotionMode : int { kStill = 0, kScrollOneWay = 1, kScrollOtherWay = 2, kWobble = 3 };

    void Fields(FieldVisitor& v) override;
    bool DrawsItsKind() const override { return false; }

    DS_ImageFileLink highlight1{kResourceLibraryName, 58};
    DS_ImageFileLink highlight2{kResourceLibraryName, 59};
    DS_ImageFileLink shadow{kResourceLibraryName, 60};
    DS_ImageFileLink backdrop{kResourceLibraryName, kLibraryDefaultPicture};  // backdrop mode 1
    UINTSclaleTo<float> motionSpeed{0.02f, 1.0f, 0};      // speed 1.0 at value 0
    MediaParamTB<tagPOINT> ballPosition{tagPOINT{0, 0}};  // centre offset, picture pixels
    MediaParamT<unsigned int> size{100};
    MediaParamT<unsigned int> bulge{0};
    MediaParamT<int> effectOff{0};  // not stored: non-zero draws as the plain light
    MediaParamT<int> highlight1On{1};
    MediaParamT<int> highlight2On{1};
    MediaParamT<int> shadowOn{0};
    MediaParamT<int> backdropMode{0};  // 1: the backdrop picture, else the tint gradient
    MediaParamT<int> motionMode{kWobble};
    MediaColor colour1{0};  // the tint gradient's ends
    MediaColor colour2{0};
};

}  // namespace lumetra
