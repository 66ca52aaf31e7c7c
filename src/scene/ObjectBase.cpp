// The stored forms of the layer description bases.

#include <algorithm>
#include <cmath>

#include "scene/ABObj.h"
#include "scene/BaseSpriteProp.h"
#include "scene/SceneContext.h"
#include "scene/StoredParams.h"

namespace lumetra {

// Takes ownership of the description; DS_InertObj passes null, so an object may hold none.
DS_ABObj::DS_ABObj(std::unique_ptr<DS_ABObj_Constructor> description)
    : description_(std::move(description)) {}
DS_ABObj::~DS_ABObj() = default;

// The base description stores only its name; each derived Fields calls this through BaseRecord
// after its own fields.
void DS_ABObj_Constructor::Fields(FieldVisitor& v) { v.String("name", name); }

// With no scene yet, PictureWidth and PictureHeight are 0, so the four edges start at 0; the
// bindings come after, so edits of an edge update the matching fraction.
DS_ViewObjCtrl::DS_ViewObjCtrl() {
    SyncRectangle();
    controls.BindValue(&DS_ViewObjCtrl::SetLeft, rect.left);
    controls.BindValue(&DS_ViewObjCtrl::SetRight, rect.right);
    controls.BindValue(&DS_ViewObjCtrl::SetTop, rect.top);
    controls.BindValue(&DS_ViewObjCtrl::SetBottom, rect.bottom);
}

// 0 without a scene; the setters take 0 as no picture and leave their fraction as it was.
float DS_ViewObjCtrl::PictureWidth() const {
    return scene ? static_cast<float>(scene->geometry.pictureWidth) : 0.0f;
}
float DS_ViewObjCtrl::PictureHeight() const {
    return scene ? static_cast<float>(scene->geometry.pictureHeight) : 0.0f;
}

// Turns an edge in picture pixels into a fraction of the picture: 320 on a 640-wide picture gives
// x0 = 0.5.
void DS_ViewObjCtrl::SetLeft(int value) {
    if (PictureWidth() > 0) x0 = static_cast<float>(value) / PictureWidth();
}
void DS_ViewObjCtrl::SetRight(int value) {
    if (PictureWidth() > 0) x1 = static_cast<float>(value) / PictureWidth();
}
void DS_ViewObjCtrl::SetTop(int value) {
    if (PictureHeight() > 0) y0 = static_cast<float>(value) / PictureHeight();
}
void DS_ViewObjCtrl::SetBottom(int value) {
    if (PictureHeight() > 0) y1 = static_cast<float>(value) / PictureHeight();
}

// The gap is taken as an absolute value, so a backwards jump in t still moves time forward.
// Example: a gap of 0.5 with speed 50 gives shortStep 0.1 and step 0.2 × 50 × 0.02 = 0.2.
void DS_ViewObjCtrl::TimeStep(double t) {
    const float raw = static_cast<float>(std::fabs(t - lastTime));
    shortStep = std::min(raw, 0.1f);
    step = std::min(raw, 0.2f) * static_cast<float>(speed.value) * 0.02f;
    time += step;
    lastTime = t;
}

void DS_ViewObjCtrl::SyncRectangle() {
    const auto round = [](float v) { return static_cast<int>(std::lround(v)); };
    rect.left.SetValue(round(x0 * PictureWidth()));
    rect.right.SetValue(round(x1 * PictureWidth()));
    rect.top.SetValue(round(y0 * PictureHeight()));
    rect.bottom.SetValue(round(y1 * PictureHeight()));
}

// Strip order (l,b) (l,t) (r,b) (r,t) at z 1, with v = 1 on the bottom edge, as MakeQuad builds
// it.
Quad DS_ViewObjCtrl::CornerQuad() const {
    const float w = PictureWidth(), h = PictureHeight();
    return {{{x0 * w, y1 * h, 1, 0, 1},
             {x0 * w, y0 * h, 1, 0, 0},
             {x1 * w, y1 * h, 1, 1, 1},
             {x1 * w, y0 * h, 1, 1, 0}}};
}

// The calls follow the stored order of the fields, so reordering them breaks every stored record;
// speed exists only from version 2 on.
void DS_ViewObjCtrl::Fields(FieldVisitor& v) {
    Param(v, "rect", rect);
    v.Float("x0", x0);
    v.Float("x1", x1);
    v.Float("y0", y0);
    v.Float("y1", y1);
    v.Bool("flag", flag);
    if (v.Version() > 1) Param(v, "speed", speed);
    BaseRecord<DS_ABObj_Constructor>(v, *this);
}

DS_BaseSpriteProp::DS_BaseSpriteProp() = default;

// The version is read once before the base record is visited, and every branch below tests that
// value.
void DS_BaseSpriteProp::Fields(FieldVisitor& v) {
    const int32_t version = v.Version();
    BaseRecord<DS_ViewObjCtrl>(v, *this);
    Param(v, "count", count);
    if (version < 3) Param(v, "speed", speed);  // older records kept the speed here
    Param(v, "size", size);
    Param(v, "transparency", transparency);
    Param(v, "blend", blend);
    Param(v, "colour", colour);
    v.Float("pulseRate", pulseRate);
    v.Float("pulseMin", pulseMin);
    v.Float("pulseMax", pulseMax);
    v.Float("scaleMin", scaleMin);
    v.Float("scaleMax", scaleMax);
    // Version 1 keeps the pictures as a list of file blocks plus a second file, later versions as
    // two parameters; a version of 0 or less has neither.
    if (version == 1) {
        v.List("legacyFrames", legacyFrames, 16,
               [](FieldVisitor& v, FileBlock& block) { v.File(nullptr, block); });
        v.File("legacySecond", legacySecond);
    } else if (version > 1) {
        Param(v, "picture", picture);
        Param(v, "picture2", picture2);
    }
    v.UInt("count2", count2);
    v.Float("rate2", rate2);
    v.UInt("frames", frames);
    v.Float("frameRate", frameRate);
    v.Bool("sheet", sheet);
    // Version 1 records end with the delay list, so source, flips and still are read only from
    // later versions.
    if (version == 1) {
        v.List("legacyDelays", legacyDelays, 4,
               [](FieldVisitor& v, float& delay) { v.Float(nullptr, delay); });
        return;
    }
    if (version > 3) v.Int("source", source);
    if (version > 4) {
        Param(v, "flipV", flipV);
        Param(v, "flipH", flipH);
    }
    if (version > 5) Param(v, "still", still);
}

// Wraps to 0 after the last frame (frames 4: 3 → 0); zero frames gives 0 instead of dividing by
// zero.
unsigned int DS_BaseSpriteProp::NextFrame(unsigned int frame) const {
    return frames == 0 ? 0 : (frame + 1) % frames;
}

}  // namespace lumetra
