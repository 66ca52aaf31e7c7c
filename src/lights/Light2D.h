#pragma once
// The plain 2D light: the bottom layer of every slide, which carries the slide's picture and
// its camera.

#include "lights/ABRender.h"
#include "params/FileLink.h"
#include "scene/Camera.h"

namespace lumetra {

class DS_2D_Light : public DS_ABRender {
public:
    LUMETRA_STORED_CLASS(DS_2D_Light, 3)

    DS_2D_Light();
    void Fields(FieldVisitor& v) override;

    DS_ImageFileLink picture;  // default: library picture 5
    DSM_Camera camera;
};

}  // namespace lumetra
