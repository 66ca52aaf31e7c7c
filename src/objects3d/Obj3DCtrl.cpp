/*
 * Stores a 3D layer's count, size, picture and mesh, and makes its runtime object from a clone
 * tied to the scene. Subclasses get mesh loading and random points of the area from here.
 */
#include "objects3d/Obj3DCtrl.h"

#include "base/Random.h"
#include "objects3d/Obj3DArray.h"
#include "scene/DocResManager.h"
#include "scene/StoredParams.h"

namespace lumetra {

void DS_3D_Obj_Ctrl::Fields(FieldVisitor& v) {
    Param(v, "count", count);
    Param(v, "size", size);
    Param(v, "picture", picture);
    Param(v, "mesh", mesh);
    BaseRecord<DS_ViewObjCtrl>(v, *this);
}

std::unique_ptr<DS_ABObj> DS_3D_Obj_Ctrl::CreateObject(SceneContext& context) {
    auto copy = CloneOf<DS_3D_Obj_Ctrl>(*this);
    copy->scene = &context;
    return std::make_unique<DS_3DObjArray>(std::move(copy));
}

void DS_3D_Obj_Ctrl::LoadMeshEntry(MeshEntry& entry, const DS_FileLink3& texture,
                                   const DS_FileLink3& meshLink) {
    DS_DocResManager* resources = scene ? scene->resources : nullptr;
    // Without a scene or a resource manager both pointers are null, and the entry counts as
    // nothing to draw.
    entry.texture = resources ? resources->PictureFor(texture).First() : nullptr;
    entry.mesh = resources ? resources->MeshFor(meshLink) : nullptr;
}

D3DXVECTOR3 DS_3D_Obj_Ctrl::RandomPoint() const {
    // Separate statements fix the order of the draws, with x first.
    const float x = RandomBetween(AreaLeft(), AreaRight());
    const float y = RandomBetween(AreaTop(), AreaBottom());
    return {x, y, 0};
}

}  // namespace lumetra
