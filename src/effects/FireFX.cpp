#include "effects/FireFX.h"

#include "scene/LibraryNames.h"
#include "scene/StoredParams.h"

namespace lumetra {

DS_FireFX::DS_FireFX() : pattern(kResourceLibraryName, 93), noise(kResourceLibraryName, 8) {
    SetSpeed(50, 0.02f);
    SetLibraryEffect(92);
}

void DS_FireFX::Fields(FieldVisitor& v) {
    const int32_t version = v.Version();
    if (version >= 2) {
        // Version 2 kept the area and the reserved integer of the base among its own fields;
        // from version 3 the base record carries them.
        if (version == 2) Param(v, "area", area);
        ColourULong(v, "colour1", colour1);
        ColourULong(v, "colour2", colour2);
        Param(v, "mode", mode);
        Param(v, "pattern", pattern);
        Param(v, "noise", noise);
        if (version == 2) Param(v, "reserved", reserved);
        Param(v, "density", density);
        Param(v, "brightness", brightness);
        Param(v, "textureScale", textureScale);
    }
    BaseRecord<DS_FX_Constructor>(v, *this);
}

}  // namespace lumetra
