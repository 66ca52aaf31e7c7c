#include "objects3d/Obj3DCtrl.h"

#include "scene/NotDrawnYet.h"
#include "scene/StoredParams.h"

namespace lumetra {

void DS_3D_Obj_Ctrl::Fields(FieldVisitor& v) {
    Param(v, "count", count);
    Param(v, "size", size);
    Param(v, "picture", picture);
    Param(v, "mesh", mesh);
    BaseRecord<DS_ViewObjCtrl>(v, *this);
}

std::unique_ptr<DS_ABObj> DS_3D_Obj_Ctrl::CreateObject(SceneContext& scene) {
    return NotDrawnYet(*this, scene);
}

}  // namespace lumetra
