/*
 * Holds a 3D layer's instance trees and the mesh entries that the controller builds. The
 * constructor builds the meshes, then the count binding makes the instances and attaches them.
 * Update advances the controller's clock and every tree's matrices, and Draw draws each entry at
 * its attached frames.
 */
#include "objects3d/Obj3DArray.h"

#include <algorithm>

#include "scene/ABRender.h"

namespace lumetra {

DS_3DObjArray::DS_3DObjArray(std::unique_ptr<DS_3D_Obj_Ctrl> controller)
    : DS_ABObj(std::move(controller)),
      controller_(static_cast<DS_3D_Obj_Ctrl*>(Description())) {
    // The meshes come first: BindValue calls SetObjectCount at once, and AttachInstances fills
    // these entries.
    controller_->BuildMeshes(meshes_);
    controls_.BindValue(&DS_3DObjArray::SetObjectCount, controller_->count);
}

// The instances go first: their animations hold bindings to the controller's parameters.
DS_3DObjArray::~DS_3DObjArray() {
    for (auto& entry : meshes_) entry.parts.clear();
    instances_.clear();
}

void DS_3DObjArray::SetObjectCount(unsigned int n) {
    n = std::min<unsigned int>(n, kMax3DInstances);
    while (instances_.size() < n) {
        auto instance = controller_->CreateInstance();
        // A controller that makes no instances stops the loop, which leaves fewer than n.
        if (!instance) break;
        instances_.push_back(std::move(instance));
    }
    if (instances_.size() > n) {
        // The meshes forget the frames before they are destroyed.
        for (auto& entry : meshes_) entry.parts.clear();
        instances_.erase(instances_.begin(), instances_.begin() + (instances_.size() - n));
    }
    controller_->AttachInstances(instances_, meshes_);
}

void DS_3DObjArray::Draw(DS_ABRender& render) {
    for (MeshEntry& entry : meshes_) render.DrawMeshParts(entry);
}

void DS_3DObjArray::Update(double t) {
    controller_->TimeStep(t);
    for (auto& instance : instances_) instance->UpdateWorld(nullptr);
}

bool DS_3DObjArray::HasNothingToDraw() const {
    return std::none_of(meshes_.begin(), meshes_.end(), [](const MeshEntry& entry) {
        return entry.mesh && entry.texture && !entry.parts.empty();
    });
}

}  // namespace lumetra
