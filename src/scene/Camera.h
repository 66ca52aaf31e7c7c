#pragma once
// The camera a 2D light carries: a slow random drift of the picture (zoom and offset) and
// the picture drawn in the borders around it.

#include "document/Item.h"
#include "params/FileLink.h"
#include "params/MediaParamT.h"
#include "params/ScaledParams.h"
#include "scene/SceneView.h"

namespace lumetra {

class DSM_Camera : public DS_IOF_Item {
public:
    LUMETRA_STORED_CLASS(DSM_Camera, 2)

    DSM_Camera();
    void Fields(FieldVisitor& v) override;

    // Moves the drift to time t (seconds) and hands zoom and offset to the view. Without
    // drift, or while the light does not pan, the picture stays put (zoom 1, offset 0).
    void Update(double t, SceneView& view);

    MediaParamT<int> drift{0};                   // non-zero turns the drift on
    UINTSclaleTo<float> zoom{0.01f, 0.0f, 120};  // 1.2
    MediaSpeedParam speed{0.02f, 0.0f, 50};      // 1.0
    MediaParamTB<int> panMode{0};                // not stored
    DS_ImageFileLink border;                     // default: library picture 6
    float fromX = 0, toX = 0, fromY = 0, toY = 0;
    double start = 0, end = 0;  // seconds on the frame-move clock
};

}  // namespace lumetra
