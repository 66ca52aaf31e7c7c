#include "particles/Atmosphere.h"

#include "scene/NotDrawnYet.h"
#include "scene/StoredParams.h"

namespace lumetra {

DS_FogConstructor::DS_FogConstructor() {
    pulseMin = 0.2f;
    pulseMax = 1.0f;
    transparency.SetValue(50);
}

void DS_FogConstructor::Fields(FieldVisitor& v) {
    v.Float("maxSpeedX", maxSpeedX);
    v.Float("maxSpeedY", maxSpeedY);
    BaseRecord<DS_BaseSpriteProp>(v, *this);
}

std::unique_ptr<DS_ABObj> DS_FogConstructor::CreateObject(SceneContext& scene) {
    return NotDrawnYet(*this, scene);
}

DS_LightingConstructor::DS_LightingConstructor() {
    blend.value = 1;  // additive
    flag = true;
}

void DS_LightingConstructor::Fields(FieldVisitor& v) { BaseRecord<DS_BaseSpriteProp>(v, *this); }

std::unique_ptr<DS_ABObj> DS_LightingConstructor::CreateObject(SceneContext& scene) {
    return NotDrawnYet(*this, scene);
}

void DS_GodRayConstructor::Fields(FieldVisitor& v) {
    Param(v, "tilt", tilt);
    BaseRecord<DS_BaseSpriteProp>(v, *this);
}

std::unique_ptr<DS_ABObj> DS_GodRayConstructor::CreateObject(SceneContext& scene) {
    return NotDrawnYet(*this, scene);
}

DS_SparkleConstructor::DS_SparkleConstructor() { flag = true; }

void DS_SparkleConstructor::Fields(FieldVisitor& v) { BaseRecord<DS_BaseSpriteProp>(v, *this); }

std::unique_ptr<DS_ABObj> DS_SparkleConstructor::CreateObject(SceneContext& scene) {
    return NotDrawnYet(*this, scene);
}

}  // namespace lumetra
