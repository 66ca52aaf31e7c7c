#pragma once
// Stand-ins for stored classes whose drawing is not built yet. A document that holds one still
// plays: such a light draws as the plain light of its base record, such a layer draws nothing,
// and the scene notes the class so that the player can say once which classes it met.

#include <memory>

#include "scene/ABObj.h"
#include "scene/ABObjConstructor.h"
#include "scene/SceneContext.h"

namespace lumetra {

// A runtime object that does nothing; it keeps no description.
class DS_InertObj final : public DS_ABObj {
public:
    DS_InertObj() : DS_ABObj(nullptr) {}
    void Draw(DS_ABRender&) override {}
    void Update(double) override {}
    void DeviceReset() override {}
    bool HasNothingToDraw() const override { return true; }
};

// The runtime object of a layer whose drawing is not built yet: notes its class in the scene
// and does nothing.
inline std::unique_ptr<DS_ABObj> NotDrawnYet(const DS_ABObj_Constructor& layer, SceneContext& scene) {
    scene.classesNotDrawn.insert(layer.ClassName());
    return std::make_unique<DS_InertObj>();
}

}  // namespace lumetra
