#include "objects3d/ClockConstructor.h"

#include "scene/LibraryNames.h"
#include "scene/StoredParams.h"

namespace lumetra {

namespace {

constexpr uint64_t kFacePicture = 71;
constexpr uint64_t kHandsPicture = 72;
constexpr uint64_t kClockMesh = 70;
constexpr unsigned int kClockWidth = 400;

}  // namespace

// The clock stands at the centre of the screen, whose size a description does not know before
// it plays: until then the screen counts as 0 × 0, as for every layer's rectangle.
DS_ClockConstructor::DS_ClockConstructor() : handsPicture(kResourceLibraryName, kHandsPicture) {
    picture.path = kResourceLibraryName;
    picture.ident = kFacePicture;
    mesh.path = kResourceLibraryName;
    mesh.ident = kClockMesh;
    size.value = kClockWidth;
    const int half = static_cast<int>(kClockWidth / 2);
    const int centreX = 0, centreY = 0;
    rectangle.extra1.value = centreX;
    rectangle.extra2.value = centreY;
    rectangle.left.value = centreX - half;
    rectangle.right.value = centreX + half;
    rectangle.top.value = centreY - half;
    rectangle.bottom.value = centreY + half;
}

void DS_ClockConstructor::Fields(FieldVisitor& v) {
    Param(v, "rectangle", rectangle);
    Param(v, "handsPicture", handsPicture);
    BaseRecord<DS_3D_Obj_Ctrl>(v, *this);
}

}  // namespace lumetra
