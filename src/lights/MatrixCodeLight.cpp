#include "lights/MatrixCodeLight.h"

#include "scene/StoredParams.h"

namespace lumetra {

void DS_MatrixCodeLight::Fields(FieldVisitor& v) {
    Param(v, "cellSize", cellSize);
    Param(v, "speed", speed);
    Param(v, "flickerCount", flickerCount);
    Param(v, "glitches", glitches);
    Param(v, "backgroundMode", backgroundMode);
    Param(v, "startMode", startMode);
    Param(v, "glyphColour", glyphColour);
    Param(v, "glowColour", glowColour);
    Param(v, "opacity", opacity);
    if (v.Version() >= 2) Param(v, "glyphImage", glyphImage);
    BaseRecord<DS_2D_Light>(v, *this);
}

}  // namespace lumetra
