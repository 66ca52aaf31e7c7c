#pragma once
// Sound layer descriptions. DS_Sound_Ctrl holds what every sound layer has (level, stereo
// position, how it plays); DS_WAV_Constructor plays a WAV file from the document. The
// runtime object (DS_Sound) owns a copy of the description and plays through it.

#include <memory>

#include "params/FileLink.h"
#include "params/MediaParamT.h"
#include "scene/ABObjConstructor.h"

namespace lumetra {

namespace audio {
class WaveBuffer;
}

class DS_Sound_Ctrl : public DS_ABObj_Constructor {
public:
    LUMETRA_STORED_CLASS(DS_Sound_Ctrl, 2)

    void Fields(FieldVisitor& v) override;

    // A DS_Sound owning a copy of this description, loaded.
    std::unique_ptr<DS_ABObj> CreateObject(SceneContext& scene) override;

    // Loads the sound and sets its level and position; it plays once started.
    virtual void LoadAndStart() = 0;
    // A looping layer plays from the start, in a loop; a random layer waits for Tick.
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual void PlayOnce() = 0;
    // A random layer plays once when t has passed its next play time, then picks the next.
    virtual void Tick(double t) = 0;

    MediaParamT<unsigned int> volume{100};     // 0 to 100
    MediaParamT<unsigned int> pan{50};         // 0 left, 50 centre, 100 right
    MediaParamT<int> playMode{0};              // 0: loop while shown; else once at random times
    MediaParamT<unsigned int> minInterval{0};  // seconds between random plays
    MediaParamT<unsigned int> maxInterval{5};
};

class DS_WAV_Constructor : public DS_Sound_Ctrl {
public:
    LUMETRA_STORED_CLASS(DS_WAV_Constructor, 1)

    void Fields(FieldVisitor& v) override;

    void LoadAndStart() override;
    void Start() override;
    void Stop() override;
    void PlayOnce() override;
    void Tick(double t) override;

    DS_FileLink3 soundFile;
    std::shared_ptr<audio::WaveBuffer> buffer;  // null until loaded, or when silent
    double nextPlayTime = 0;                    // seconds on the frame-move clock
};

}  // namespace lumetra
