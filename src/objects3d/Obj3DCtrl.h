#pragma once
// The description base of the animated 3D object layers (butterflies, the clock): a layer on a
// rectangle of the picture with a number of instances of small textured meshes, each instance
// a tree of frames moved by animations.

#include <memory>
#include <vector>

#include "params/FileLink.h"
#include "params/MediaParamT.h"
#include "scene/MeshEntry.h"
#include "scene/SpriteGeometry.h"
#include "scene/ViewObjCtrl.h"

namespace lumetra {

// The most instances one 3D layer makes, and the most leaves one leaf layer makes. Counts
// come from documents (4,000,000,000 is a valid stored count); a larger count makes this
// many. Every instance is drawn with a draw call of its own.
inline constexpr uint32_t kMax3DInstances = 4096;

// A frame that owns the child frames appended to it (an instance tree of a 3D layer).
class DS_FrameTree : public DS_Frame {
public:
    DS_Frame& Append(std::unique_ptr<DS_Frame> child) {
        children.push_back(child.get());
        owned_.push_back(std::move(child));
        return *owned_.back();
    }

private:
    std::vector<std::unique_ptr<DS_Frame>> owned_;
};

using InstanceList = std::vector<std::unique_ptr<DS_FrameTree>>;

class DS_3D_Obj_Ctrl : public DS_ViewObjCtrl {
public:
    LUMETRA_STORED_CLASS(DS_3D_Obj_Ctrl, 1)

    void Fields(FieldVisitor& v) override;
    // A DS_3DObjArray over a clone of this description.
    std::unique_ptr<DS_ABObj> CreateObject(SceneContext& scene) override;

    // The layer's meshes, made once when the runtime object is made.
    virtual void BuildMeshes(std::vector<MeshEntry>& /*meshes*/) {}
    // Gives each mesh the frames it is drawn at, after the instances changed.
    virtual void AttachInstances(const InstanceList& /*instances*/,
                                 std::vector<MeshEntry>& /*meshes*/) {}
    // A new instance tree with its animations; null for a layer that has none.
    virtual std::unique_ptr<DS_FrameTree> CreateInstance() { return nullptr; }
    // Whether the editing aids draw the plain corner images (not the pulsing ones).
    virtual bool PlainMarkers() const { return false; }

    // Loads a mesh entry: the first frame of the picture as its texture, the mesh through the
    // resource manager's cache.
    void LoadMeshEntry(MeshEntry& entry, const DS_FileLink3& texture, const DS_FileLink3& meshLink);

    // The area in picture pixels.
    float AreaLeft() const { return x0 * PictureWidth(); }
    float AreaRight() const { return x1 * PictureWidth(); }
    float AreaTop() const { return y0 * PictureHeight(); }
    float AreaBottom() const { return y1 * PictureHeight(); }
    // A random point of the area (x, then y, drawn in that order), z 0.
    D3DXVECTOR3 RandomPoint() const;

    MediaParamT<unsigned int> count{1};  // instances
    MediaParamT<unsigned int> size{50};  // each member says how it is used
    DS_ImageFileLink picture;            // the texture of the base mesh
    DS_MeshFile mesh;                    // the base mesh
};

}  // namespace lumetra
