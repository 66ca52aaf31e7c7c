#include "particles/StaticTextConstructor.h"

#include "scene/StoredParams.h"

namespace lumetra {

DS_StaticTextConstructor::DS_StaticTextConstructor() { colour.value = 0x0000FFu; }

void DS_StaticTextConstructor::Fields(FieldVisitor& v) {
    Param(v, "verticalAlignment", verticalAlignment);
    Param(v, "horizontalAlignment", horizontalAlignment);
    Param(v, "text", text);
    Param(v, "font", font);
    Param(v, "fadeIn", fadeIn);
    Param(v, "fadeOut", fadeOut);
    Param(v, "hold", hold);
    Param(v, "delay", delay);
    BaseRecord<DS_StatBaseFXCtrl>(v, *this);
}

}  // namespace lumetra
