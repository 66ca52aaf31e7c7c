#include "particles/FXParticleSystemCtrl.h"

#include "scene/NotDrawnYet.h"
#include "scene/StoredParams.h"

namespace lumetra {

void DS_FXParticleSystemCtrl::Fields(FieldVisitor& v) {
    Param(v, "effect", effect);
    BaseRecord<DS_BaseSpriteProp>(v, *this);
}

std::unique_ptr<DS_ABObj> DS_FXParticleSystemCtrl::CreateObject(SceneContext& scene) {
    return NotDrawnYet(*this, scene);
}

void DS_BaseFXCtrl::Fields(FieldVisitor& v) {
    BaseRecord<DS_FXParticleSystemCtrl>(v, *this);
}

void DS_StatBaseFXCtrl::Fields(FieldVisitor& v) {
    Param(v, "centre", centre);
    if (v.Version() >= 2) {
        Param(v, "width", width);
        Param(v, "height", height);
    }
    BaseRecord<DS_BaseFXCtrl>(v, *this);
}

void DS_GlowEffectCtrl::Fields(FieldVisitor& v) {
    Param(v, "glowColour", glowColour);
    Param(v, "strength", strength);
    BaseRecord<DS_FXParticleSystemCtrl>(v, *this);
}

}  // namespace lumetra
