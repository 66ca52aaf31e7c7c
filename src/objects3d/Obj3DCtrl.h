#pragma once
// The description base of the animated 3D object layers (butterflies, the clock): a layer on a
// rectangle of the picture with a number of instances of small textured meshes, each instance
// a tree of frames moved by animations.

#include "params/FileLink.h"
#include "params/MediaParamT.h"
#include "scene/ViewObjCtrl.h"

namespace lumetra {

class DS_3D_Obj_Ctrl : public DS_ViewObjCtrl {
public:
    LUMETRA_STORED_CLASS(DS_3D_Obj_Ctrl, 1)

    void Fields(FieldVisitor& v) override;
    std::unique_ptr<DS_ABObj> CreateObject(SceneContext& scene) override;

    MediaParamT<unsigned int> count{1};  // instances
    MediaParamT<unsigned int> size{50};  // each member says how it is used
    DS_ImageFileLink picture;            // the texture of the base mesh
    DS_MeshFile mesh;                    // the base mesh
};

}  // namespace lumetra
