#include "lights/WaterRingLight.h"

#include "scene/StoredParams.h"

namespace lumetra {

void DS_WaterRingLight::Fields(FieldVisitor& v) {
    if (v.Version() >= 2) {
        Param(v, "waveGain", waveGain);
        Param(v, "rowFactor", rowFactor);
        Param(v, "resolution", resolution);
        Param(v, "dropStrength", dropStrength);
        Param(v, "damping", damping);
        Param(v, "refractionDepth", refractionDepth);
        Param(v, "dropRate", dropRate);
        Param(v, "specularLevel", specularLevel);
        Param(v, "specularPower", specularPower);
    }
    Param(v, "sceneMode", sceneMode);
    BaseRecord<DS_2D_Light>(v, *this);
}

}  // namespace lumetra
