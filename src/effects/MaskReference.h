#pragma once
// The reference by which a screen effect finds its painted mask (and the lake light its bump
// map) among the document's stored textures: a GUID in its registry text form with braces,
// a name and a flag. The GUID is kept as the text the document holds; it is only a key to
// look up, so text that is not a GUID still reads and simply finds nothing.

#include "base/DsString.h"
#include "base/Guid.h"
#include "document/FieldVisitor.h"

namespace lumetra {

struct MaskReference {
    ds_string guid = NewGuidText();  // a new identity for every new description
    ds_string name;
    bool flag = true;

    // Releases the old identity: a new GUID, no name, the flag set.
    void Renew();

    // The three fields in record order: GUID, name, flag byte.
    void Fields(FieldVisitor& v, const char* group);
};

}  // namespace lumetra
