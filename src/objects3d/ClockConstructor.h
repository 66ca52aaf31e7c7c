#pragma once
// An analogue clock showing the computer's local time: a face and two hands, textured copies
// of one flat mesh, standing in a rectangle of the screen.

#include "objects3d/Obj3DCtrl.h"
#include "params/MediaRectangle.h"

namespace lumetra {

// The inherited picture is the face, the inherited size the clock's width in pixels.
class DS_ClockConstructor : public DS_3D_Obj_Ctrl {
public:
    LUMETRA_STORED_CLASS(DS_ClockConstructor, 1)

    DS_ClockConstructor();
    void Fields(FieldVisitor& v) override;

    // Where the clock stands, in pixels: the edges, then the centre in extra1 and extra2.
    MediaRectangle rectangle;
    DS_ImageFileLink handsPicture;  // library picture 72
};

}  // namespace lumetra
