#pragma once
// The falling leaves' runtime: the layer's object (one mesh drawn at every leaf) and each
// leaf's animation: the drift with the stream, coming back at the opposite edge when it
// leaves the picture, and the tumbling and swaying on top of it.

#include <memory>

#include "objects3d/MeshArrayConstructor.h"
#include "objects3d/Obj3DCtrl.h"
#include "scene/ABObj.h"
#include "scene/AnimationBase.h"
#include "scene/MeshEntry.h"
#include "scene/SpriteGeometry.h"

namespace lumetra {

// The stream's clock: one for the whole program, set by every leaf layer's Update and read by
// every leaf.
inline float g_streamClock = 0;

class DS_SreamAnim : public DS_AnimationBase {
public:
    using StreamBlock = DS_3D_in_2D_array_Constructor::StreamBlock;
    // A leaf somewhere on a picture of width × height, with its own drift and pace.
    DS_SreamAnim(const StreamBlock& stream, float width, float height);
    // The drift step only: moves the placement, leaves the frame alone.
    void Apply(DS_Frame& frame) override;
    // Moves the leaf by the stream (or takes it to the opposite edge) for the step since the
    // last call, at most 0.2 s.
    void Drift();

    D3DXMATRIX placement;  // translation (x, y, 0)
    float d = 0;           // drift in [-1, 1]
    float lastChange = 0;
    float speedFactor = 0;
    float lastClock = 0;
    float step = 0;
    const StreamBlock* stream;
    float width, height;
};

class DS_LeafFallAnim : public DS_SreamAnim {
public:
    DS_LeafFallAnim(const StreamBlock& stream, float width, float height);
    // The drift, then world := local × the leaf's tumble, sway and placement.
    void Apply(DS_Frame& frame) override;

    struct Turn {
        float rate = 0, angle = 0;  // degrees
    };
    Turn tumbleX, tumbleY, tumbleZ, swayY, swayX;
};

class DS_3D_in_2D_array : public DS_ABObj {
public:
    explicit DS_3D_in_2D_array(std::unique_ptr<DS_3D_in_2D_array_Constructor> controller);

    void Draw(DS_ABRender& render) override;
    void Update(double t) override;
    void DeviceReset() override {}
    bool HasNothingToDraw() const override;

    DS_Frame& MeshObject() { return meshObject_; }
    MeshEntry& Mesh() { return mesh_; }

private:
    void SetLeafCount(unsigned int n);

    DS_3D_in_2D_array_Constructor* controller_;  // the clone the base owns
    DS_FrameTree meshObject_;
    MeshEntry mesh_;
};

}  // namespace lumetra
