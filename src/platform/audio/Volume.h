#pragma once
// The level and stereo-position scales of the player's sound, in hundredths of a decibel,
// and their mapping to linear amplitudes. Every number is computed in 64-bit signed
// arithmetic and clamped to the range the output accepts, so that any stored or configured
// value gives a level between silence and full scale.

#include <cstdint>

namespace lumetra::audio {

// −100 dB: silence. Attenuations at or below it give an amplitude of exactly 0.
constexpr int32_t kSilentMillibels = -10000;

// Amplitude factor of an attenuation in hundredths of a decibel: 10^(mB / 2000), 1 at 0 and
// above, 0 at kSilentMillibels and below.
float MillibelsToGain(int32_t millibels);

// The master level of the sound layers for the user's volume (0 to 100) and mute setting:
// −10000 when muted, else volume × 50 − 5000 (100 → 0, 0 → −5000).
int32_t MasterVolumeMillibels(uint32_t volume, bool mute);

// The music level for the same settings: −10000 when muted, else
// ((volume − 100) × 100) × 0.4, truncated toward zero (100 → 0, 50 → −2000, 0 → −4000).
int32_t MusicVolumeMillibels(uint32_t volume, bool mute);

// A sound layer's level for its volume parameter (0 to 100): volume × 50 − 5000.
int32_t LayerVolumeMillibels(uint32_t volume);

// A sound layer's stereo position for its pan parameter (0 left, 50 centre, 100 right):
// pan × 100 − 5000, from −5000 to +5000.
int32_t LayerPanMillibels(uint32_t pan);

struct ChannelGains {
    float left = 1;
    float right = 1;
};

// Channel amplitudes of a stereo position from −10000 (left only) to +10000 (right only):
// a position p attenuates the opposite channel by |p| hundredths of a decibel and leaves
// the near one at full level.
ChannelGains PanToGains(int32_t pan);

}  // namespace lumetra::audio
