#pragma once
// Reads WAV files: a RIFF "WAVE" form with a "fmt " and a "data" chunk, each read by its real
// size. Other chunks are skipped. The sound must be PCM (8-bit unsigned, 16-, 24- or 32-bit
// signed) or 32-bit float, plain or in the extensible format, 100 Hz to 200 kHz.
//
// A sound layer's file is read from the document's bytes (ParseWave: mono or stereo); a music
// file is streamed from disk (ReadWaveLayout finds where its samples lie without reading them).

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "platform/audio/SoundDevice.h"

namespace lumetra::audio {

struct WaveSound {
    PcmFormat format;
    std::span<const uint8_t> samples;  // whole frames, inside the bytes given
};

// The sound in `bytes` (mono or stereo), or nothing with `error` saying why not.
std::optional<WaveSound> ParseWave(std::span<const uint8_t> bytes, std::string& error);

// Where the whole frames of a WAV file lie.
struct WaveLayout {
    PcmFormat format;
    uint64_t dataOffset = 0;
    uint64_t dataBytes = 0;  // a multiple of the frame size, never 0
};

// Fills `out` from the bytes at `offset`; false when they are not all there.
using ReadBytesAt = std::function<bool(uint64_t offset, std::span<uint8_t> out)>;

// The layout of a WAV file of `size` bytes read through `read`, with up to `maxChannels`
// channels, or nothing with `error` saying why not. The same rules as ParseWave.
std::optional<WaveLayout> ReadWaveLayout(uint64_t size, const ReadBytesAt& read,
                                         uint16_t maxChannels, std::string& error);

}  // namespace lumetra::audio
