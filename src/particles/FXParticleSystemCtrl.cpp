#include "particles/FXParticleSystemCtrl.h"

#include "scene/NotDrawnYet.h"
#include "scene/StoredParams.h"

namespace lumetra {

void DS_FXParticleSystemCtrl::Fields(FieldVisitor& v) {
    Param(v, "effect", effect);
    v.Record("base", DS_BaseSpriteProp::kClassName, DS_BaseSpriteProp::kVersion,
             [this](FieldVisitor& v) { DS_BaseSpriteProp::Fields(v); });
}

std::unique_ptr<DS_ABObj> DS_FXParticleSystemCtrl::CreateObject(SceneContext& scene) {
    return NotDrawnYet(*this, scene);
}

void DS_BaseFXCtrl::Fields(FieldVisitor& v) {
    v.Record("base", DS_FXParticleSystemCtrl::kClassName, DS_FXParticleSystemCtrl::kVersion,
             [this](FieldVisitor& v) { DS_FXParticleSystemCtrl::Fields(v); });
}

void DS_StatBaseFXCtrl::Fields(FieldVisitor& v) {
    Param(v, "centre", centre);
    if (v.Version() >= 2) {
        Param(v, "width", width);
        Param(v, "height", height);
    }
    v.Record("base", DS_BaseFXCtrl::kClassName, DS_BaseFXCtrl::kVersion,
             [this](FieldVisitor& v) { DS_BaseFXCtrl::Fields(v); });
}

void DS_GlowEffectCtrl::Fields(FieldVisitor& v) {
    Param(v, "glowColour", glowColour);
    Param(v, "strength", strength);
    v.Record("base", DS_FXParticleSystemCtrl::kClassName, DS_FXParticleSystemCtrl::kVersion,
             [this](FieldVisitor& v) { DS_FXParticleSystemCtrl::Fields(v); });
}

}  // namespace lumetra
