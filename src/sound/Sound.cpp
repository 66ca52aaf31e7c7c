/*
 * Runs a sound layer's description as a scene object: SetActive starts or stops it, Update ticks
 * it only while active, and Trigger plays it once in either state.
 */
#include "sound/Sound.h"

namespace lumetra {

DS_Sound::DS_Sound(std::unique_ptr<DS_Sound_Ctrl> description) : DS_ABObj(std::move(description)) {}

DS_Sound_Ctrl& DS_Sound::Sound() const {
    return static_cast<DS_Sound_Ctrl&>(*Description());
}

void DS_Sound::Update(double t) {
    if (active_) Sound().Tick(t);
}

void DS_Sound::SetActive(bool on) {
    if (on) {
        Sound().Start();
    } else {
        Sound().Stop();
    }
    active_ = on;
}

void DS_Sound::Trigger() {
    Sound().PlayOnce();
}

}  // namespace lumetra
