#pragma once
// An analogue clock showing the computer's local time: a face and two hands, textured copies
// of one flat mesh, standing in a rectangle of the screen.

#include "objects3d/Obj3DCtrl.h"
#include "params/ControlSet.h"
#include "params/MediaRectangle.h"

namespace lumetra {

// The inherited picture is the face, the inherited size the clock's width in pixels.
class DS_ClockConstructor : public DS_3D_Obj_Ctrl {
public:
    LUMETRA_STORED_CLASS(DS_ClockConstructor, 1)

    DS_ClockConstructor();
    void Fields(FieldVisitor& v) override;

    Quad CornerQuad() const override;
    bool HitTest(float x, float y) const override;
    bool PlainMarkers() const override { return true; }
    // Entry 0 the face, entry 1 both hands: one flat mesh, translucent.
    void BuildMeshes(std::vector<MeshEntry>& meshes) override;
    // A face frame placed by the rectangle, with the hour and the minute hand under it.
    std::unique_ptr<DS_FrameTree> CreateInstance() override;
    void AttachInstances(const InstanceList& instances, std::vector<MeshEntry>& meshes) override;

    // Where the clock stands, in pixels: the edges, then the centre in extra1 and extra2.
    MediaRectangle rectangle;
    DS_ImageFileLink handsPicture;  // library picture 72

private:
    // A new face picture loads the face's mesh entry again.
    void FacePictureChanged();

    std::vector<MeshEntry>* meshes_ = nullptr;  // the runtime object's, once built
    ControlSet<DS_ClockConstructor> controls_{this};
};

}  // namespace lumetra
