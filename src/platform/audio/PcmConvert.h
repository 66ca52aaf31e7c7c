#pragma once
// PCM of the wave buffers, converted once at load into the form the mixer takes.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/audio/SoundDevice.h"
#include "platform/audio/Volume.h"

namespace lumetra::audio {

// The whole frames of `data` as interleaved stereo floats in [−1, 1]; a mono sound goes to
// both sides, a sound of more than two channels gives its first two.
std::vector<float> ToStereoFloat(const PcmFormat& format, std::span<const uint8_t> data);

// `stereo` with each side scaled by its gain.
std::vector<float> Scaled(std::span<const float> stereo, ChannelGains gains);

}  // namespace lumetra::audio
