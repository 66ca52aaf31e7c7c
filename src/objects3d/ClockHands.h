#pragma once
// The clock's animations: the face's (scaling the clock to its size and placing it at the
// rectangle's centre) and each hand's (turning it to the local time's hour or minute), and
// the source of the local time, which tests replace with a fixed clock.

#include <ctime>
#include <functional>

#include "params/ControlSet.h"
#include "platform/render/D3DXMath.h"
#include "scene/AnimationBase.h"

namespace lumetra {

class DS_ClockConstructor;

// The local time as broken down by the C runtime; false when it cannot be had.
using LocalTimeSource = std::function<bool(std::tm&)>;
// The source every clock reads; the default reads the computer's clock. Returns the one it
// replaces (so a test can put it back); an empty source restores the default.
LocalTimeSource SetLocalTimeSource(LocalTimeSource source);
bool ReadLocalTime(std::tm& out);

class AC_Static : public DS_AnimationBase {
public:
    explicit AC_Static(DS_ClockConstructor& controller);
    // world := scale × local × placement.
    void Apply(DS_Frame& frame) override;
    // The rectangle's edges follow the size about the centre; the clock scales to it.
    void SizeChanged(unsigned int size);
    void RectangleChanged();

    DS_ClockConstructor* controller;
    D3DXMATRIX scale, placement;
    ControlSet<AC_Static> controls{this};
};

class AC_ClockArrow : public DS_AnimationBase {
public:
    explicit AC_ClockArrow(bool hourHand) : which(hourHand) {}
    // world := local × the turn of the hand about y for the local time.
    void Apply(DS_Frame& frame) override;
    // The hand's angle in degrees, clockwise from twelve, for a time of day.
    static float Angle(bool hourHand, const std::tm& time);

    bool which;  // true: the hour hand
    // The last angle shown: kept when the time cannot be read, so the hand stays put.
    float angle = 0;
};

}  // namespace lumetra
