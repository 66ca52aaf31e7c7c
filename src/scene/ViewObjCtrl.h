#pragma once
// The description base of layers that lie on a rectangle of the picture and run on a clock
// of their own: the rectangle in picture pixels and as fractions of the picture, the speed,
// and the clock.

#include "params/MediaRectangle.h"
#include "params/MediaParamT.h"
#include "scene/ABObjConstructor.h"

namespace lumetra {

class DS_ViewObjCtrl : public DS_ABObj_Constructor {
public:
    LUMETRA_STORED_CLASS(DS_ViewObjCtrl, 2)

    DS_ViewObjCtrl();
    void Fields(FieldVisitor& v) override;

    MediaRectangle rect;           // picture pixels
    MediaParamT<unsigned int> speed{50};  // 50 is real time
    bool flag = false;             // stored; nothing reads it
    float x0 = 0, x1 = 1, y0 = 0, y1 = 1;  // the rectangle as fractions of the picture
    float step = 0, time = 0, shortStep = 0;
    float lastTime = 0;
};

}  // namespace lumetra
