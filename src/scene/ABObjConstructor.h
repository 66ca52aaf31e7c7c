#pragma once
// The stored description of a layer of a slide (everything but its 2D light). After the slide
// has been read, each description creates one runtime object that owns a copy of it.

#include <memory>

#include "base/DsString.h"
#include "document/Item.h"

namespace lumetra {

class DS_ABObj;
struct SceneContext;

class DS_ABObj_Constructor : public DS_IOF_Item {
public:
    LUMETRA_STORED_CLASS(DS_ABObj_Constructor, 1)

    void Fields(FieldVisitor& v) override;

    // Creates the runtime object for a scene; it owns a copy of this description (Clone)
    // that plays in that scene.
    virtual std::unique_ptr<DS_ABObj> CreateObject(SceneContext& scene) = 0;
    // Called when the layer's slide is shown again; layers that keep a clock restart it.
    virtual void ResetHook() {}

    bool fresh = true;  // first placement not yet done; not stored
    ds_string name;
    // The scene the layer plays in: set on the copy a runtime object owns; null on a
    // description that is only read, written or checked. Not stored.
    SceneContext* scene = nullptr;
};

}  // namespace lumetra
