#include "lights/GlassBallLight.h"

#include "scene/StoredParams.h"

namespace lumetra {

void DS_GlassBallLight::Fields(FieldVisitor& v) {
    Param(v, "highlight1", highlight1);
    Param(v, "highlight2", highlight2);
    Param(v, "shadow", shadow);
    Param(v, "backdrop", backdrop);
    Param(v, "motionSpeed", motionSpeed);
    Param(v, "ballPosition", ballPosition);
    Param(v, "size", size);
    Param(v, "bulge", bulge);
    Param(v, "highlight1On", highlight1On);
    Param(v, "highlight2On", highlight2On);
    Param(v, "shadowOn", shadowOn);
    Param(v, "backdropMode", backdropMode);
    Param(v, "motionMode", motionMode);
    Param(v, "colour1", colour1);
    Param(v, "colour2", colour2);
    BaseRecord<DS_2D_Light>(v, *this);
}

}  // namespace lumetra
