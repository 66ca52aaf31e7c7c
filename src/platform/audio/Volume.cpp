/*
 * Turns user and layer settings into hundredths of a decibel and those into linear gains, widening
 * to 64 bits before every clamp.
 */
#include "platform/audio/Volume.h"

#include <algorithm>
#include <cmath>

namespace lumetra::audio {

namespace {

// Inputs arrive as int64, so volume × 50 or pan × 100 of any uint32 cannot overflow before the
// clamp.
int32_t Clamp(int64_t v, int64_t lo, int64_t hi) {
    return static_cast<int32_t>(std::clamp(v, lo, hi));
}

}  // namespace

float MillibelsToGain(int32_t millibels) {
    if (millibels <= kSilentMillibels) return 0.0f;
    if (millibels >= 0) return 1.0f;
    // E.g. −2000 gives 10^−1 = 0.1.
    return static_cast<float>(std::pow(10.0, millibels / 2000.0));
}

int32_t MasterVolumeMillibels(uint32_t volume, bool mute) {
    return mute ? kSilentMillibels : LayerVolumeMillibels(volume);
}

int32_t MusicVolumeMillibels(uint32_t volume, bool mute) {
    if (mute) return kSilentMillibels;
    // The factor is the single-precision 0.4 widened to double, as the level is computed.
    const double scaled = static_cast<double>((int64_t{volume} - 100) * 100) * 0.4000000059604645;
    // Truncation toward zero keeps whole numbers: volume 50 gives −2000.00003, stored as −2000.
    return Clamp(static_cast<int64_t>(std::trunc(scaled)), kSilentMillibels, 0);
}

int32_t LayerVolumeMillibels(uint32_t volume) {
    return Clamp(int64_t{volume} * 50 - 5000, kSilentMillibels, 0);
}

int32_t LayerPanMillibels(uint32_t pan) {
    return Clamp(int64_t{pan} * 100 - 5000, kSilentMillibels, -kSilentMillibels);
}

ChannelGains PanToGains(int32_t pan) {
    pan = Clamp(pan, kSilentMillibels, -kSilentMillibels);
    // Pan 3000 gives a left gain of 10^−1.5 ≈ 0.032 and a right gain of 1.
    return {MillibelsToGain(std::min(0, -pan)), MillibelsToGain(std::min(0, pan))};
}

}  // namespace lumetra::audio
