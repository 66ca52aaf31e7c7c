#include "particles/LightningGN.h"

#include "scene/NotDrawnYet.h"
#include "scene/StoredParams.h"

namespace lumetra {

void DS_LightningGN::Fields(FieldVisitor& v) {
    Param(v, "glowWidth", glowWidth);
    Param(v, "levels", levels);
    Param(v, "jitter", jitter);
    Param(v, "seed", seed);
    Param(v, "branchLength", branchLength);
    Param(v, "branchAngle", branchAngle);
    Param(v, "taper", taper);
    Param(v, "forks1", forks1);
    Param(v, "forks2", forks2);
    Param(v, "forks3", forks3);
    Param(v, "growTime", growTime);
    Param(v, "fadeTime", fadeTime);
    Param(v, "flickerTime", flickerTime);
    Param(v, "pauseMin", pauseMin);
    Param(v, "pauseMax", pauseMax);
    Param(v, "delayMin", delayMin);
    Param(v, "delayMax", delayMax);
    Param(v, "flicker", flicker);
    Param(v, "coreWidth", coreWidth);
    Param(v, "varyShape", varyShape);
    BaseRecord<DS_StringGenerator>(v, *this);
}

std::unique_ptr<DS_ABObj> DS_LightningGN::CreateObject(SceneContext& scene) {
    return NotDrawnYet(*this, scene);
}

}  // namespace lumetra
