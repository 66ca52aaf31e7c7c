#include "particles/Atmosphere.h"

#include "scene/NotDrawnYet.h"
#include "scene/StoredParams.h"

namespace lumetra {

namespace {

void SpriteRecord(FieldVisitor& v, DS_BaseSpriteProp& sprite) {
    v.Record("base", DS_BaseSpriteProp::kClassName, DS_BaseSpriteProp::kVersion,
             [&sprite](FieldVisitor& v) { sprite.DS_BaseSpriteProp::Fields(v); });
}

}  // namespace

DS_FogConstructor::DS_FogConstructor() {
    pulseMin = 0.2f;
    pulseMax = 1.0f;
    transparency.SetValue(50);
}

void DS_FogConstructor::Fields(FieldVisitor& v) {
    v.Float("maxSpeedX", maxSpeedX);
    v.Float("maxSpeedY", maxSpeedY);
    SpriteRecord(v, *this);
}

std::unique_ptr<DS_ABObj> DS_FogConstructor::CreateObject(SceneContext& scene) {
    return NotDrawnYet(*this, scene);
}

DS_LightingConstructor::DS_LightingConstructor() {
    blend.value = 1;  // additive
    flag = true;
}

void DS_LightingConstructor::Fields(FieldVisitor& v) { SpriteRecord(v, *this); }

std::unique_ptr<DS_ABObj> DS_LightingConstructor::CreateObject(SceneContext& scene) {
    return NotDrawnYet(*this, scene);
}

void DS_GodRayConstructor::Fields(FieldVisitor& v) {
    Param(v, "tilt", tilt);
    SpriteRecord(v, *this);
}

std::unique_ptr<DS_ABObj> DS_GodRayConstructor::CreateObject(SceneContext& scene) {
    return NotDrawnYet(*this, scene);
}

DS_SparkleConstructor::DS_SparkleConstructor() { flag = true; }

void DS_SparkleConstructor::Fields(FieldVisitor& v) { SpriteRecord(v, *this); }

std::unique_ptr<DS_ABObj> DS_SparkleConstructor::CreateObject(SceneContext& scene) {
    return NotDrawnYet(*this, scene);
}

}  // namespace lumetra
