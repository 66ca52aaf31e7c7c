#include "effects/FXConstructor.h"

#include <numbers>

#include "scene/LibraryNames.h"
#include "scene/NotDrawnYet.h"
#include "scene/StoredParams.h"

namespace lumetra {

DS_FX_Constructor::DS_FX_Constructor() = default;

void DS_FX_Constructor::Fields(FieldVisitor& v) {
    const int32_t version = v.Version();
    Param(v, "speed", speed);
    Param(v, "usesBackground", usesBackground);
    mask.Fields(v, "mask");
    Param(v, "effect", effect);
    if (version >= 2) Param(v, "scale", scale);
    if (version >= 3) {
        Param(v, "area", area);
        Param(v, "reserved", reserved);
    }
    BaseRecord<DS_ABObj_Constructor>(v, *this);
}

std::unique_ptr<DS_ABObj> DS_FX_Constructor::CreateObject(SceneContext& scene) {
    return NotDrawnYet(*this, scene);
}

void DS_FX_Constructor::SetSpeed(unsigned int value, float factor) {
    Configure(speed, value, factor, 0.0f);
}

void DS_FX_Constructor::SetLibraryEffect(uint64_t number) {
    effect.path = kResourceLibraryName;
    effect.ident = number;
}

void ColourULong(FieldVisitor& v, const char* name, MediaColor& colour) {
    uint32_t stored = colour.value;
    v.ULong(name, stored);
    if (v.Loading()) colour.value = stored;
}

void Configure(UINTSclaleTo<float>& param, unsigned int value, float factor, float offset) {
    param.scale = factor;
    param.offset = offset;
    param.SetValue(value);
    param.OnChange(nullptr);  // the value may be unchanged while the factor is new
}

float Radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.0f; }

D3DXVECTOR2 RotatedAboutZ(float x, float y, float radians) {
    D3DXMATRIX rotation;
    D3DXMatrixRotationZ(&rotation, radians);
    const D3DXVECTOR3 in{x, y, 0};
    D3DXVECTOR4 out;
    D3DXVec3Transform(&out, &in, &rotation);
    return {out.x, out.y};
}

}  // namespace lumetra
