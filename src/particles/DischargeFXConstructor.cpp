#include "particles/DischargeFXConstructor.h"

#include "scene/LibraryNames.h"
#include "scene/StoredParams.h"

namespace lumetra {

DS_DischargeFXConstructor::DS_DischargeFXConstructor() {
    blend.value = 1;  // screen
    size.value = 50;
    colour.value = 0xFFFFCCu;
    glowColour.value = 0xFF9900u;
    effect.path = kResourceLibraryName;
    effect.ident = kLibraryGlowEffect;
}

void DS_DischargeFXConstructor::Fields(FieldVisitor& v) {
    Param(v, "start", start);
    Param(v, "end", end);
    Param(v, "jaggedness", jaggedness);
    Param(v, "style", style);
    Param(v, "flickerInterval", flickerInterval);
    Param(v, "morphSpeed", morphSpeed);
    BaseRecord<DS_GlowEffectCtrl>(v, *this);
}

}  // namespace lumetra
