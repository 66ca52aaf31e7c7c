#pragma once
// What moves a frame of a 3D layer: an animation attached to the frame computes the frame's
// world matrix each time the frame tree is updated, in place of world := local (the parent's
// world is applied afterwards). The members are the butterflies', the clock's and the falling
// leaves' animations.

namespace lumetra {

class DS_Frame;

class DS_AnimationBase {
public:
    DS_AnimationBase() = default;
    DS_AnimationBase(const DS_AnimationBase&) = delete;
    DS_AnimationBase& operator=(const DS_AnimationBase&) = delete;
    virtual ~DS_AnimationBase() = default;

    // Computes frame.world (the frame's parent is applied by the caller).
    virtual void Apply(DS_Frame& frame) = 0;
    void SetTime(float t) { time = t; }

    float time = 0;
};

}  // namespace lumetra
