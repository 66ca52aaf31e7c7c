#include "particles/StaticSprites.h"

#include "scene/NotDrawnYet.h"
#include "scene/StoredParams.h"

namespace lumetra {

void DS_StatObjConstructor::Fields(FieldVisitor& v) {
    v.BeginGroup("rectangle");
    Param(v, "left", rectangle.left);
    Param(v, "right", rectangle.right);
    Param(v, "top", rectangle.top);
    Param(v, "bottom", rectangle.bottom);
    Param(v, "centreX", rectangle.extra1);
    Param(v, "centreY", rectangle.extra2);
    v.EndGroup();
    Param(v, "rotation", rotation);
    if (v.Version() < 2) {
        // The oldest records kept the flips here; they are the sprite's own flips (which a
        // sprite record of this age does not carry).
        Param(v, "flipV", flipV);
        Param(v, "flipH", flipH);
    }
    BaseRecord<DS_BaseSpriteProp>(v, *this);
}

std::unique_ptr<DS_ABObj> DS_StatObjConstructor::CreateObject(SceneContext& scene) {
    return NotDrawnYet(*this, scene);
}

void DS_FlowerConstructor::Fields(FieldVisitor& v) {
    v.Float("sway", sway);
    BaseRecord<DS_StatObjConstructor>(v, *this);
}

void DS_DischargeConstructor::Fields(FieldVisitor& v) {
    BaseRecord<DS_StatObjConstructor>(v, *this);
}

void DS_GrassConstructor::Fields(FieldVisitor& v) {
    v.Float("sway", sway);
    BaseRecord<DS_BaseSpriteProp>(v, *this);
}

std::unique_ptr<DS_ABObj> DS_GrassConstructor::CreateObject(SceneContext& scene) {
    return NotDrawnYet(*this, scene);
}

}  // namespace lumetra
