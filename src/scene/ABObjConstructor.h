#pragma once
// The stored description of a layer of a slide (everything but its 2D light). After the slide
// has been read, each description creates one runtime object that owns a copy of it.

#include <memory>

#include "base/DsString.h"
#include "document/Item.h"

namespace lumetra {

class DS_ABObj;

class DS_ABObj_Constructor : public DS_IOF_Item {
public:
    LUMETRA_STORED_CLASS(DS_ABObj_Constructor, 1)

    void Fields(FieldVisitor& v) override;

    // Creates the runtime object, which owns a copy of this description (Clone).
    virtual std::unique_ptr<DS_ABObj> CreateObject() = 0;
    // Called when the layer's slide is shown again; layers that keep a clock restart it.
    virtual void ResetHook() {}

    bool fresh = true;  // first placement not yet done; not stored
    ds_string name;
};

}  // namespace lumetra
