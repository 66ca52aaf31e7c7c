#pragma once
// The description base of layers that lie on a rectangle of the picture and run on a clock
// of their own: the rectangle in picture pixels and as fractions of the picture, the speed,
// and the clock.

#include "params/ControlSet.h"
#include "params/MediaRectangle.h"
#include "params/MediaParamT.h"
#include "scene/ABObjConstructor.h"
#include "scene/SceneView.h"

namespace lumetra {

class DS_ViewObjCtrl : public DS_ABObj_Constructor {
public:
    LUMETRA_STORED_CLASS(DS_ViewObjCtrl, 2)

    DS_ViewObjCtrl();
    void Fields(FieldVisitor& v) override;

    // Advances the layer's clock to t (seconds): the step since the last call, at most 0.2 s,
    // scaled by the speed (50 is real time); shortStep is the raw step, at most 0.1 s.
    void TimeStep(double t);
    // The rectangle in picture pixels from its fractions of the picture (rounded).
    void SyncRectangle();
    // The layer's rectangle as a triangle strip in picture pixels.
    virtual Quad CornerQuad() const;
    virtual bool HitTest(float /*x*/, float /*y*/) const { return false; }

    MediaRectangle rect;           // picture pixels
    MediaParamT<unsigned int> speed{50};  // 50 is real time
    bool flag = false;             // stored; nothing reads it
    float x0 = 0, x1 = 1, y0 = 0, y1 = 1;  // the rectangle as fractions of the picture
    float step = 0, shortStep = 0;
    double time = 0;  // the layer's clock: double, so that steps stay steady after weeks
    ControlSet<DS_ViewObjCtrl> controls{this};
    double lastTime = 0;

protected:
    // The size of the shown picture in pixels; 0 outside a scene.
    float PictureWidth() const;
    float PictureHeight() const;

private:
    // The edges in pixels become fractions of the picture. Nothing is known of the picture
    // before one is loaded (size 0): the fractions are then left as they are.
    void SetLeft(int value);
    void SetRight(int value);
    void SetTop(int value);
    void SetBottom(int value);
};

}  // namespace lumetra
