#pragma once
// Change controls: observers attached to one parameter. A parameter calls OnChange of each
// attached control when its value changes; a control keeps a derived value, an undo record
// or its owner's runtime state in step with the value.
//
// Controls are identities, not values: a parameter's list points at them and they point
// back at their parameter, so they are never copied.

namespace lumetra {

class MediaControl {
public:
    MediaControl() = default;
    MediaControl(const MediaControl&) = delete;
    MediaControl& operator=(const MediaControl&) = delete;
    virtual ~MediaControl() = default;

    // The watched parameter is being destroyed: forget it.
    virtual void Detach() {}
    virtual bool QueryFlag() const { return false; }
    // The watched value changed. `source` is the control that caused the change, or null.
    virtual void OnChange(MediaControl* source) = 0;
};

// A control that watches a parameter of type P. Attaching is done by whoever creates the
// control (P::Attach); the control removes itself from P when it dies first, and P tells it
// to Detach when P dies first, so either may be destroyed first.
template <class P>
class MediaControlT : public MediaControl {
public:
    explicit MediaControlT(P* watched = nullptr) : param(watched) {}
    ~MediaControlT() override {
        if (param) param->Remove(this);
    }

    void Detach() override { param = nullptr; }

    P* param = nullptr;
};

}  // namespace lumetra
