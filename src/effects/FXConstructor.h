#pragma once
// The description base of screen effects: layers that redraw part or all of the picture
// through a shader effect from the resource library (waves, light, water, fire, moving,
// expanding, rotating or bending the picture). Every effect has a speed, whether it reads
// what lies behind it, its effect file, a scale, an area of its own, and the reference to
// the painted mask that says where it applies. Each member stores its own fields and then
// this base's complete record.

#include "effects/MaskReference.h"
#include "params/FileLink.h"
#include "params/MediaColor.h"
#include "params/MediaQuad.h"
#include "params/ScaledParams.h"
#include "platform/render/D3DXMath.h"
#include "scene/ABObjConstructor.h"

namespace lumetra {

class DS_FX_Constructor : public DS_ABObj_Constructor {
public:
    LUMETRA_STORED_CLASS(DS_FX_Constructor, 3)

    DS_FX_Constructor();
    void Fields(FieldVisitor& v) override;

    // The effect layers do not draw yet: their runtime object is the inert stand-in.
    std::unique_ptr<DS_ABObj> CreateObject(SceneContext& scene) override;

    MediaSpeedParam speed{1.0f, 0.0f, 0};  // each member sets its own value and factor
    MediaParamT<int> usesBackground{0};    // non-zero: the effect reads the scene behind it
    DS_HLSLEffectFile effect;              // each member names its library effect
    UINTSclaleTo<float> scale{0.02f, 0.0f, 50};
    MediaQuad area;                        // corners in picture pixels
    MediaParamTB<int> reserved{0};         // stored and copied; nothing reads it
    MaskReference mask;

protected:
    // Member defaults: the speed's value and factor, the library effect.
    void SetSpeed(unsigned int value, float factor);
    void SetLibraryEffect(uint64_t number);
};

// A stored colour that the record holds as an unsigned long.
void ColourULong(FieldVisitor& v, const char* name, MediaColor& colour);

// (x, y) turned about z by `radians`, as a row vector times the rotation.
D3DXVECTOR2 RotatedAboutZ(float x, float y, float radians);

// Degrees to radians with the single-precision pi.
float Radians(float degrees);

// Sets a scaled parameter's factor, offset and value together, so that its result follows.
void Configure(UINTSclaleTo<float>& param, unsigned int value, float factor, float offset);

}  // namespace lumetra
