#pragma once
// The runtime object of a sound layer. It sounds only while its slide is shown: the slide
// switches it on when it is shown and off when it is left, and only then does a looping
// layer play or a random layer count its time.

#include <memory>

#include "scene/ABObj.h"
#include "sound/SoundCtrl.h"

namespace lumetra {

class DS_Sound : public DS_ABObj {
public:
    explicit DS_Sound(std::unique_ptr<DS_Sound_Ctrl> description);

    void Draw(DS_ABRender&) override {}
    void Update(double t) override;
    void DeviceReset() override {}
    void SetActive(bool on) override;
    void Trigger() override;

    DS_Sound_Ctrl& Sound() const;
    bool Active() const { return active_; }

private:
    bool active_ = false;  // off until the slide is shown
};

}  // namespace lumetra
