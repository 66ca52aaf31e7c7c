#include "particles/ExplosionConstructor.h"

#include <numbers>

#include "scene/StoredParams.h"

namespace lumetra {

DS_ExplosionConstructor::DS_ExplosionConstructor() {
    size.value = 250;
    speed.value = 100;  // the layer's clock runs twice as fast
    bindings_.BindValue(&DS_ExplosionConstructor::SetDriftDirection, driftDirection);
}

void DS_ExplosionConstructor::Fields(FieldVisitor& v) {
    Param(v, "noise1", noise1);
    Param(v, "noise2", noise2);
    Param(v, "noise3", noise3);
    Param(v, "driftDirection", driftDirection);
    Param(v, "driftSpeed", driftSpeed);
    Param(v, "growTime", growTime);
    Param(v, "burnTime", burnTime);
    Param(v, "fadeTime", fadeTime);
    Param(v, "delay", delay);
    Param(v, "pause", pause);
    Param(v, "seed", seed);
    Param(v, "seedMode", seedMode);
    Param(v, "colour2", colour2);
    BaseRecord<DS_StatBaseFXCtrl>(v, *this);
}

void DS_ExplosionConstructor::AfterLoad() { SetDriftDirection(driftDirection.value); }

void DS_ExplosionConstructor::SetDriftDirection(unsigned int degrees) {
    const float angle = static_cast<float>(degrees) * std::numbers::pi_v<float> / 180.0f;
    D3DXMATRIX turn;
    D3DXMatrixRotationZ(&turn, angle);
    const D3DXVECTOR3 x{1, 0, 0}, y{0, 1, 0};
    D3DXVec3Transform(&driftAlong, &x, &turn);
    D3DXVec3Transform(&driftAcross, &y, &turn);
}

}  // namespace lumetra
