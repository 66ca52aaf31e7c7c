#pragma once
// A runtime scene object: the per-frame part of a layer. It owns a private copy of the
// description it was created from; the slide keeps the objects and drops the descriptions
// once the objects exist.

#include <memory>

namespace lumetra {

class DS_ABObj_Constructor;
class DS_ABRender;

class DS_ABObj {
public:
    explicit DS_ABObj(std::unique_ptr<DS_ABObj_Constructor> description);
    virtual ~DS_ABObj();
    DS_ABObj(const DS_ABObj&) = delete;
    DS_ABObj& operator=(const DS_ABObj&) = delete;

    // Draws the object through its slide's light.
    virtual void Draw(DS_ABRender& render) = 0;
    // Moves the object to time t (seconds on the frame-move clock).
    virtual void Update(double t) = 0;
    // Rebuilds what depends on the screen size after the device was reset.
    virtual void DeviceReset() = 0;
    // Switches the object on or off with its slide (sound layers).
    virtual void SetActive(bool /*on*/) {}
    // Whether the object reads what was drawn before it (the light then keeps a scene copy).
    virtual bool UsesBackground() const { return false; }
    // True when drawing now could not change a pixel (nothing to show this frame, or a class
    // whose drawing is not built): the light then skips the object, and the scene copy it
    // would read is not made for it.
    virtual bool HasNothingToDraw() const { return false; }
    virtual void Trigger() {}
    virtual bool HitTest(float /*x*/, float /*y*/) const { return false; }

    DS_ABObj_Constructor* Description() const { return description_.get(); }

private:
    std::unique_ptr<DS_ABObj_Constructor> description_;
};

}  // namespace lumetra
