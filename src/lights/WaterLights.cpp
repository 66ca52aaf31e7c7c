#include "lights/WaterLights.h"

#include "scene/StoredParams.h"

namespace lumetra {

namespace {

void LightRecord(FieldVisitor& v, DS_2D_Light& light) {
    v.Record("base", DS_2D_Light::kClassName, DS_2D_Light::kVersion,
             [&light](FieldVisitor& v) { light.DS_2D_Light::Fields(v); });
}

}  // namespace

void FakeUndervater::Fields(FieldVisitor& v) {
    if (v.Version() >= 2) {
        v.Item("effect", effect);
    } else {
        // The first form kept only the effect's speed, at twice its value.
        uint32_t stored = effect.speed.value * 2;
        v.UInt("doubleSpeed", stored);
        if (v.Loading()) effect.speed.SetValue(stored / 2);
    }
    LightRecord(v, *this);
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
    LightRecord(v, *this);
}

}  // namespace lumetra
