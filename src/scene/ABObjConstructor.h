#pragma once
// The stored description of a layer of a slide (everything but its 2D light). After the slide
// has been read, each description creates one runtime object that owns a copy of it.

#include <memory>

#include "base/DsString.h"
#include "document/Item.h"
#include "document/ItemCopy.h"

namespace lumetra {

class DS_ABObj;
struct SceneContext;

class DS_ABObj_Constructor : public DS_IOF_Item {
public:
    LUMETRA_STORED_CLASS(DS_ABObj_Constructor, 1)

    void Fields(FieldVisitor& v) override;

    // Creates the runtime object for a scene; it owns a copy of this description
    // (CloneDescription) that plays in that scene.
    virtual std::unique_ptr<DS_ABObj> CreateObject(SceneContext& scene) = 0;
    // Called when the layer's slide is shown again; layers that keep a clock restart it.
    virtual void ResetHook() {}

    bool fresh = true;  // first placement not yet done; not stored
    ds_string name;
    // The scene the layer plays in: set on the copy a runtime object owns; null on a
    // description that is only read, written or checked. Not stored.
    SceneContext* scene = nullptr;
};

// A new description of the same class with the stored fields of `original`. The copy is
// made through the class's own field list, so it takes values only: the copy's parameters
// have their own controls and notify nobody of the original's.
template <class T>
std::unique_ptr<T> CloneDescription(T& original) {
    auto copy = std::make_unique<T>();
    CopyStoredFields(original, *copy);
    return copy;
}

}  // namespace lumetra
