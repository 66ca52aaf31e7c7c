#include "params/MediaParam.h"

#include <algorithm>
#include <utility>

namespace lumetra {

MediaParam::~MediaParam() {
    // Taken out first so that a control that calls Remove from its Detach finds nothing.
    std::vector<MediaControl*> remaining = std::move(controls);
    controls.clear();
    for (MediaControl* control : remaining) control->Detach();
}

void MediaParam::Attach(MediaControl* control) {
    controls.push_back(control);
}

void MediaParam::Remove(MediaControl* control) {
    std::erase(controls, control);
}

void MediaParam::Notify(MediaControl* source) {
    // Walk a snapshot and re-check membership, so that removals during the walk neither
    // shift the iteration nor let a removed (possibly destroyed) control be called.
    const std::vector<MediaControl*> snapshot = controls;
    for (MediaControl* control : snapshot) {
        if (control == source) continue;
        if (std::find(controls.begin(), controls.end(), control) == controls.end()) continue;
        control->OnChange(source);
    }
}

}  // namespace lumetra
