#include "scene/Camera.h"

#include "scene/LibraryNames.h"
#include "scene/StoredParams.h"

namespace lumetra {

DSM_Camera::DSM_Camera() {
    border.path = kResourceLibraryName;
    border.ident = kLibraryBorderPicture;
}

void DSM_Camera::Fields(FieldVisitor& v) {
    Param(v, "drift", drift);
    Param(v, "zoom", zoom);
    Param(v, "speed", speed);
    if (v.Version() > 1) Param(v, "border", border);
}

}  // namespace lumetra
