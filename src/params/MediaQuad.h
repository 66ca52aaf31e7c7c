#pragma once
// Four corner points, all starting at the origin.

#include "base/Types.h"
#include "params/MediaParamT.h"

namespace lumetra {

class MediaQuad : public MediaParam {
public:
    MediaParamTB<D3DXVECTOR3> corner1;
    MediaParamTB<D3DXVECTOR3> corner2;
    MediaParamTB<D3DXVECTOR3> corner3;
    MediaParamTB<D3DXVECTOR3> corner4;
};

}  // namespace lumetra
