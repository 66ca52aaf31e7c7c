#pragma once
// The runtime object of a 3D object layer: the instance trees, the meshes they are drawn
// with, and the binding that follows the layer's count.

#include <memory>
#include <vector>

#include "objects3d/Obj3DCtrl.h"
#include "params/ControlSet.h"
#include "scene/ABObj.h"

namespace lumetra {

class DS_3DObjArray : public DS_ABObj {
public:
    explicit DS_3DObjArray(std::unique_ptr<DS_3D_Obj_Ctrl> controller);
    ~DS_3DObjArray() override;

    void Draw(DS_ABRender& render) override;
    // The layer's clock, then every instance tree's matrices.
    void Update(double t) override;
    void DeviceReset() override {}
    bool HasNothingToDraw() const override;
    bool HitTest(float x, float y) const override { return controller_->HitTest(x, y); }

    // Makes or destroys instances (the oldest first) until there are n, at most
    // kMax3DInstances, and attaches them to the meshes again.
    void SetObjectCount(unsigned int n);

    DS_3D_Obj_Ctrl& Controller() const { return *controller_; }
    const InstanceList& Instances() const { return instances_; }
    std::vector<MeshEntry>& Meshes() { return meshes_; }

private:
    DS_3D_Obj_Ctrl* controller_;  // the clone the base owns
    InstanceList instances_;
    std::vector<MeshEntry> meshes_;
    ControlSet<DS_3DObjArray> controls_{this};
};

}  // namespace lumetra
