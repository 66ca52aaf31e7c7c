#include "effects/WaterEffects.h"

#include "scene/LibraryNames.h"
#include "scene/StoredParams.h"

namespace lumetra {

DS_UnderwaterFX::DS_UnderwaterFX() {
    SetSpeed(25, 1.0f);
    SetLibraryEffect(88);
}

void DS_UnderwaterFX::Fields(FieldVisitor& v) {
    Param(v, "amplitude", amplitude);
    Param(v, "frequency", frequency);
    BaseRecord<DS_FX_Constructor>(v, *this);
}

DS_WaterFX::DS_WaterFX() : bumpImage(kResourceLibraryName, 89) {
    SetSpeed(50, 0.02f);
    SetLibraryEffect(90);
    scale.SetValue(30);
    controls_.BindCall(&DS_WaterFX::UpdateDirection, angle);
    UpdateDirection();
}

void DS_WaterFX::Fields(FieldVisitor& v) {
    Param(v, "depth", depth);
    Param(v, "bumpStrength", bumpStrength);
    Param(v, "waveLength", waveLength);
    Param(v, "waveSpeed", waveSpeed);
    Param(v, "angle", angle);
    Param(v, "shadows", shadows);
    Param(v, "highlight", highlight);
    ColourULong(v, "colour", colour);
    Param(v, "bumpImage", bumpImage);
    BaseRecord<DS_FX_Constructor>(v, *this);
}

void DS_WaterFX::UpdateDirection() {
    direction = RotatedAboutZ(1, 0, Radians(static_cast<float>(angle.value)));
}

}  // namespace lumetra
