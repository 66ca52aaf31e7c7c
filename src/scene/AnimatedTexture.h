#pragma once
// The frames of a layer's picture and their delays: a multi-frame picture shows each frame
// for its delay, then the next, round and round. Independent of any strip animation within
// one frame.

#include <memory>
#include <vector>

#include "platform/render/Device.h"
#include "scene/DocResManager.h"

namespace lumetra {

template <class Base>
class AnimatedTexture : public Base {
public:
    using Base::Base;

    // Takes the frames, delays and size of a picture entry.
    void SetPicture(const PictureEntry& entry) {
        frames = entry.textures;
        delays = entry.delays;
        pictureWidth = entry.width;
        pictureHeight = entry.height;
        pictureValue = entry.aspect;
        currentFrame = 0;
        lastSwitch = 0;
    }

    // Moves to the next frame once the current one has been shown for its delay; true when
    // the frame changed.
    bool StepFrame(double t) {
        if (delays.empty() || currentFrame >= delays.size()) return false;
        if (!(t - lastSwitch > delays[currentFrame])) return false;
        lastSwitch = t;
        currentFrame = static_cast<uint32_t>((currentFrame + 1) % delays.size());
        return true;
    }

    // The current frame (none for a picture without frames).
    std::shared_ptr<Texture> CurrentTexture() const {
        return currentFrame < frames.size() ? frames[currentFrame] : nullptr;
    }

    std::vector<std::shared_ptr<Texture>> frames;
    std::vector<float> delays;  // seconds
    uint32_t pictureWidth = 0, pictureHeight = 0;
    float pictureValue = 1;
    uint32_t currentFrame = 0;
    double lastSwitch = 0;
};

}  // namespace lumetra
