#include "lights/WaterLights.h"

#include "scene/StoredParams.h"

namespace lumetra {

void FakeUndervater::Fields(FieldVisitor& v) {
    if (v.Version() >= 2) {
        v.Item("effect", effect);
    } else {
        // The first form kept only the effect's speed, at twice its value.
        uint32_t stored = effect.speed.value * 2;
        v.UInt("doubleSpeed", stored);
        if (v.Loading()) effect.speed.SetValue(stored / 2);
    }
    BaseRecord<DS_2D_Light>(v, *this);
}

FakeLake2D::FakeLake2D() = default;

void FakeLake2D::Fields(FieldVisitor& v) {
    if (v.Version() >= 2) {
        Param(v, "textureScale", textureScale);
        Param(v, "waveSpeed", waveSpeed);
        Param(v, "horizon", horizon);
        Param(v, "bumpFade", bumpFade);
        Param(v, "hazeAlpha", hazeAlpha);
        Param(v, "hazeFade", hazeFade);
        Param(v, "waveHeight", waveHeight);
        Param(v, "reflectionShift", reflectionShift);
        Param(v, "placementMode", placementMode);
        ColourULong(v, "hazeColour", hazeColour);
    }
    bump.Fields(v, "bump");
    BaseRecord<DS_2D_Light>(v, *this);
}

}  // namespace lumetra
