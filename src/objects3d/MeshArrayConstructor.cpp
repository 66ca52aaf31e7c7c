#include "objects3d/MeshArrayConstructor.h"

#include <numbers>

#include "objects3d/LeafFall.h"
#include "scene/StoredParams.h"

namespace lumetra {

namespace {

// The unit x axis turned about z by `degrees`, with y negated for the screen.
D3DXVECTOR4 ScreenAxis(float degrees) {
    D3DXMATRIX turn;
    D3DXMatrixRotationZ(&turn, degrees * std::numbers::pi_v<float> / 180.0f);
    const D3DXVECTOR3 x{1, 0, 0};
    D3DXVECTOR4 out;
    D3DXVec3Transform(&out, &x, &turn);
    out.y = -out.y;
    return out;
}

}  // namespace

void DS_3D_in_2D_array_Constructor::SetDirection(uint32_t degrees) {
    stream.direction = degrees;
    stream.along = ScreenAxis(static_cast<float>(degrees));
    stream.across = ScreenAxis(static_cast<float>(degrees) + 90.0f);
}

void DS_3D_in_2D_array_Constructor::Fields(FieldVisitor& v) {
    // The layer's name comes first here and again in the base record; the second one read is
    // the one kept.
    v.String("name", name);
    Param(v, "count", count);
    v.NarrowString("meshFile", meshFile);
    v.NarrowString("textureFile", textureFile);
    v.BeginGroup("stream");
    Param(v, "size", stream.size);
    Param(v, "speed", stream.speed);
    Param(v, "drift", stream.drift);
    Param(v, "changeRate", stream.changeRate);
    Param(v, "spin", stream.spin);
    v.UInt("direction", stream.direction);
    v.EndGroup();
    BaseRecord<DS_ABObj_Constructor>(v, *this);
}

std::unique_ptr<DS_ABObj> DS_3D_in_2D_array_Constructor::CreateObject(SceneContext& context) {
    auto copy = CloneOf<DS_3D_in_2D_array_Constructor>(*this);
    copy->scene = &context;
    return std::make_unique<DS_3D_in_2D_array>(std::move(copy));
}

}  // namespace lumetra
