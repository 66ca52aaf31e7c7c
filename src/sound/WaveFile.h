#pragma once
// Reads a sound layer's WAV file from the document's bytes: a RIFF "WAVE" form with a
// "fmt " and a "data" chunk, each read by its real size. Other chunks are skipped. The
// sound must be PCM (8-bit unsigned, 16-, 24- or 32-bit signed) or 32-bit float, plain or in
// the extensible format, mono or stereo, 100 Hz to 200 kHz.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/audio/SoundDevice.h"

namespace lumetra {

struct WaveSound {
    audio::PcmFormat format;
    std::span<const uint8_t> samples;  // whole frames, inside the bytes given
};

// The sound in `bytes`, or nothing with `error` saying why not.
std::optional<WaveSound> ParseWave(std::span<const uint8_t> bytes, std::string& error);

}  // namespace lumetra
