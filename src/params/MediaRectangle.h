#pragma once
// A rectangle in picture pixels: four editable edges and two further integers the owners
// use for their own purposes. All six start at 0.

#include "params/MediaParamT.h"

namespace lumetra {

class MediaRectangle : public MediaParam {
public:
    MediaParamT<int> left;
    MediaParamT<int> right;
    MediaParamT<int> top;
    MediaParamT<int> bottom;
    MediaParamTB<int> extra1;
    MediaParamTB<int> extra2;
};

}  // namespace lumetra
