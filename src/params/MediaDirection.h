#pragma once
// An angle in degrees with the two unit vectors it gives: `direction` (the X axis) and
// `side` (the Y axis), rotated about Z by the angle. Owners call UpdateVectors after
// construction and after reading; a change of value does not update them by itself.

#include "base/Types.h"
#include "params/MediaParamT.h"

namespace lumetra {

class MediaDirection : public MediaParamT<unsigned int> {
public:
    using MediaParamT<unsigned int>::MediaParamT;

    // direction := (cos a, sin a, 0, 1), side := (−sin a, cos a, 0, 1), with
    // a = value × π / 180: the unit axes transformed as row vectors (w = 1) by a rotation
    // about Z.
    void UpdateVectors();

    D3DXVECTOR4 direction;
    D3DXVECTOR4 side;
};

}  // namespace lumetra
