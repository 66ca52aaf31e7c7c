#pragma once
// PCM of the wave buffers, converted once at load into the form the mixer takes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/audio/SoundDevice.h"
#include "platform/audio/Volume.h"

namespace lumetra::audio {

// The longest wave buffer the mixing devices accept: about 25 minutes at 44.1 kHz (512 MiB of
// samples), and the highest rate.
inline constexpr size_t kMaxWaveFrames = size_t{1} << 26;
inline constexpr uint32_t kMaxSampleRate = 768000;

// Whether a mixing device takes these samples for a wave buffer: one or two channels, a rate
// up to kMaxSampleRate, and one to kMaxWaveFrames whole frames. When not, says why once
// (ReportSoundProblem).
bool WaveSamplesAccepted(const PcmFormat& format, std::span<const uint8_t> data);

// The whole frames of `data` as interleaved stereo floats in [−1, 1]; a mono sound goes to
// both sides, a sound of more than two channels gives its first two.
std::vector<float> ToStereoFloat(const PcmFormat& format, std::span<const uint8_t> data);

// `stereo` with each side scaled by its gain.
std::vector<float> Scaled(std::span<const float> stereo, ChannelGains gains);

}  // namespace lumetra::audio
