#pragma once
// The base of every parameter: the list of attached change controls.
//
// The parameter does not own its controls. A copy of a parameter starts with an empty list
// (and assignment keeps the target's own list): the controls belong to the object they were
// attached to, and a copy that shared them would notify, and later detach, controls whose
// owner it does not know about.

#include <vector>

#include "params/MediaControl.h"

namespace lumetra {

class MediaParam {
public:
    MediaParam() = default;
    MediaParam(const MediaParam&) {}
    MediaParam& operator=(const MediaParam&) { return *this; }
    // Tells every control still attached to forget this parameter.
    virtual ~MediaParam();

    // Appends `control` to the list (attachment order is notification order).
    void Attach(MediaControl* control);
    // Removes every occurrence of `control`.
    void Remove(MediaControl* control);
    // Calls OnChange(source) of every attached control except `source`, in attachment order.
    // A control may remove itself, or another control, during the call: controls removed
    // before their turn are not called.
    void Notify(MediaControl* source);

    const std::vector<MediaControl*>& Controls() const { return controls; }

private:
    std::vector<MediaControl*> controls;
};

}  // namespace lumetra
