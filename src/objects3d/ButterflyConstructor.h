#pragma once
// Flying butterflies: each instance is a textured body with two textured wings that flap; the
// body turns, banks, climbs and glides across the layer's area.

#include "objects3d/Obj3DCtrl.h"
#include "params/ScaledParams.h"

namespace lumetra {

// The inherited picture and mesh are the wings'; the body has its own.
class DS_ButterflyConstructor : public DS_3D_Obj_Ctrl {
public:
    LUMETRA_STORED_CLASS(DS_ButterflyConstructor, 2)

    DS_ButterflyConstructor();
    void Fields(FieldVisitor& v) override;

    // Entry 0 the body, entry 1 the wings (translucent: drawn from both sides).
    void BuildMeshes(std::vector<MeshEntry>& meshes) override;
    // A body frame with its flight, and the two wing frames under it.
    std::unique_ptr<DS_FrameTree> CreateInstance() override;
    void AttachInstances(const InstanceList& instances, std::vector<MeshEntry>& meshes) override;

    DS_ImageFileLink bodyPicture;  // library picture 6
    DS_MeshFile bodyMesh;          // library mesh 68
    // Two settings the document stores and copies; the flight does not read them.
    UINTSclaleTo<float> setting1{1.0f, 0.0f, 50};
    UINTSclaleTo<float> setting2{1.0f, 0.0f, 50};
    float wingScale = 1.0f;  // uniform scale of both wings
};

}  // namespace lumetra
