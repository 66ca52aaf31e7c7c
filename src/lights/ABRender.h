#pragma once
// The drawing interface of a 2D light, through which the layers of a slide draw themselves.

#include "document/Item.h"

namespace lumetra {

class DS_ABRender : public DS_IOF_Item {};

}  // namespace lumetra
