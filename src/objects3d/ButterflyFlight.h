#pragma once
// The flight of one butterfly: its body animation (turning, banking, climbing, gliding
// across the layer's area under a small state machine with random decisions four times a
// unit of time) and the two wing animations it drives.

#include "params/ControlSet.h"
#include "platform/render/D3DXMath.h"
#include "scene/AnimationBase.h"

namespace lumetra {

class DS_ButterflyConstructor;

// A value that moves towards its target at its rate and stops there.
struct Tracker {
    float value = 0, target = 0, rate = 0;

    void Step(float dt) {
        if (value == target) return;
        value += dt * rate;
        if ((rate > 0 && value > target) || (rate < 0 && value < target)) value = target;
    }
    // A new target; a rate of 0 keeps the stored rate's size. The rate points towards it.
    void Aim(float newTarget, float newRate) {
        if (newRate != 0) rate = newRate;
        target = newTarget;
        const float size = rate < 0 ? -rate : rate;
        rate = target > value ? size : -size;
    }
};

class AC_ButterflyWing : public DS_AnimationBase {
public:
    AC_ButterflyWing() { D3DXMatrixIdentity(&wing); }
    // world := local × wing matrix, the side the wing shows from its flap.
    void Apply(DS_Frame& frame) override;

    D3DXMATRIX wing;
    bool frontFace = false;
};

class AC_Butterfly : public DS_AnimationBase {
public:
    explicit AC_Butterfly(DS_ButterflyConstructor& controller);
    void Apply(DS_Frame& frame) override;
    void SizeChanged(unsigned int size);

    DS_ButterflyConstructor* controller;
    AC_ButterflyWing* wingA = nullptr;  // owned by the wing frames
    AC_ButterflyWing* wingB = nullptr;
    float wingAngle = 0, wingSpeed = 100, wingMax = 55, wingMin = -55;  // degrees
    float x = 0, y = 0, z = 0;
    Tracker climb{50, 50, 250};  // pixels a unit of time, downward on screen
    Tracker heading;             // degrees; 0 flies right
    Tracker bank{0, 0, 50};      // degrees
    Tracker speed{50, 50, 350};  // forward speed
    D3DXMATRIX tilt, mirror, scale;
    int gliding = 0;
    int mode = 0;  // 0 flapping, 1 descending
    float decisionTime = 0;
    ControlSet<AC_Butterfly> controls{this};
};

}  // namespace lumetra
