#include "objects3d/ButterflyConstructor.h"

#include "scene/LibraryNames.h"
#include "scene/StoredParams.h"

namespace lumetra {

namespace {

constexpr uint64_t kBodyPicture = 6;
constexpr uint64_t kBodyMesh = 68;
constexpr uint64_t kWingMesh = 69;

}  // namespace

DS_ButterflyConstructor::DS_ButterflyConstructor()
    : bodyPicture(kResourceLibraryName, kBodyPicture), bodyMesh(kResourceLibraryName, kBodyMesh) {
    mesh.path = kResourceLibraryName;
    mesh.ident = kWingMesh;
    size.value = 100;
    flag = true;
}

void DS_ButterflyConstructor::Fields(FieldVisitor& v) {
    Param(v, "bodyPicture", bodyPicture);
    Param(v, "bodyMesh", bodyMesh);
    Param(v, "setting1", setting1);
    Param(v, "setting2", setting2);
    if (v.Version() >= 2) v.Float("wingScale", wingScale);
    BaseRecord<DS_3D_Obj_Ctrl>(v, *this);
}

}  // namespace lumetra
