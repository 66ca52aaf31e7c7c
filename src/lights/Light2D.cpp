#include "lights/Light2D.h"

#include "scene/LibraryNames.h"
#include "scene/StoredParams.h"

namespace lumetra {

DS_2D_Light::DS_2D_Light() {
    picture.path = kResourceLibraryName;
    picture.ident = kLibraryDefaultPicture;
}

void DS_2D_Light::Fields(FieldVisitor& v) {
    if (v.Version() >= 2) Param(v, "picture", picture);
    if (v.Version() >= 3) v.Item("camera", camera);
}

}  // namespace lumetra
