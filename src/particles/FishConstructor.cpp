#include "particles/FishConstructor.h"

#include "document/FieldVisitor.h"
#include "scene/NotDrawnYet.h"

namespace lumetra {

void DS_FishConstructor::Fields(FieldVisitor& v) {
    v.Float("maxSpeedX", maxSpeedX);
    v.Float("maxSpeedY", maxSpeedY);
    BaseRecord<DS_BaseSpriteProp>(v, *this);
}

std::unique_ptr<DS_ABObj> DS_FishConstructor::CreateObject(SceneContext& scene) {
    return NotDrawnYet(*this, scene);
}

void DS_BirdConstructor::Fields(FieldVisitor& v) {
    BaseRecord<DS_FishConstructor>(v, *this);
}

DS_GhostConstructor::DS_GhostConstructor() {
    maxSpeedX = 50;
    pulseRate = 0.66f;
    transparency.SetValue(50);
    scaleMin = scaleMax = 1.0f;
}

void DS_GhostConstructor::Fields(FieldVisitor& v) {
    BaseRecord<DS_FishConstructor>(v, *this);
}

}  // namespace lumetra
