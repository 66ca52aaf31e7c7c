#pragma once
// A font description: what a text layer asks the font cache for.

#include <cstdint>

#include "base/DsString.h"
#include "params/MediaParam.h"

namespace lumetra {

class FontMediaParam : public MediaParam {
public:
    int32_t height = 32;
    uint32_t weight = 700;
    int32_t italic = 0;  // a flag: non-zero is italic
    ds_string face = u"Arial";
};

}  // namespace lumetra
