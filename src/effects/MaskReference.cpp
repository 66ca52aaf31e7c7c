/*
 * Gives a mask reference a fresh identity, and reads or writes its three fields as one named
 * group.
 */
#include "effects/MaskReference.h"

namespace lumetra {

void MaskReference::Renew() {
    guid = NewGuidText();
    name.clear();
    flag = true;
}

void MaskReference::Fields(FieldVisitor& v, const char* group) {
    v.BeginGroup(group);
    v.String("guid", guid);
    v.String("name", name);
    v.Bool("flag", flag);
    v.EndGroup();
}

}  // namespace lumetra
