/*
 * Drives the 2D camera's slow random drift. Each Update advances the speed clock. When the clock's
 * phase reaches the end of the current segment, it picks either a half-unit pause or a new random
 * target. It then eases the offset from the old point toward the target along a cosine curve.
 */
#include "scene/Camera.h"

#include <cmath>

#include "base/Random.h"

#include "scene/LibraryNames.h"
#include "scene/StoredParams.h"

namespace lumetra {

DSM_Camera::DSM_Camera() {
    border.path = kResourceLibraryName;
    border.ident = kLibraryBorderPicture;
}

void DSM_Camera::Fields(FieldVisitor& v) {
    Param(v, "drift", drift);
    Param(v, "zoom", zoom);
    Param(v, "speed", speed);
    if (v.Version() > 1) Param(v, "border", border);
}

void DSM_Camera::Update(double t, SceneView& view) {
    speed.AdvanceClock(t);
    const double p = speed.phase;
    float z = 1, x = 0, y = 0;
    if (drift.value != 0 && panMode.value == 1) {
        if (p >= end) {
            // A new target: hold still for half a unit, or drift to a new point for 5 to 7.
            start = p;
            fromX = toX;
            fromY = toY;
            if (ds_rand() % 2 == 0) {
                end = start + 0.5f;
            } else {
                toX = 2.0f * static_cast<float>(ds_rand()) / kRandMax - 1;
                toY = 2.0f * static_cast<float>(ds_rand()) / kRandMax - 1;
                end = start + 5 + 2.0f * static_cast<float>(ds_rand()) / kRandMax;
            }
        }
        z = zoom.result;
        const float along = static_cast<float>((p - start) / (end - start));
        // Cosine easing: at along 0.5, w = (1 − cos(π/2)) × 0.5 = 0.5, so the offset is halfway.
        // With fromX 0 and toX 0.8, that gives x = 0.4.
        const float w = end > start ? (1 - std::cos(3.1415927f * along)) * 0.5f : 1.0f;
        x = fromX + (toX - fromX) * w;
        y = fromY + (toY - fromY) * w;
    }
    view.SetCameraOffset(z, x, y);
}

}  // namespace lumetra
