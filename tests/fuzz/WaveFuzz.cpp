// Fuzz target for the WAV reader of sound layers: any bytes either give a sound whose
// samples are whole frames inside the bytes given, or are refused with a message; never a
// crash or an out-of-bounds read.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/audio/WaveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lumetra;
    const std::span<const uint8_t> bytes(data, size);
    std::string error;
    const auto sound = audio::ParseWave(bytes, error);
    if (!sound) {
        if (error.empty()) std::abort();
        return 0;
    }
    const size_t frame = audio::BytesPerFrame(sound->format);
    if (frame == 0 || sound->samples.empty() || sound->samples.size() % frame != 0) std::abort();
    if (sound->samples.data() < data || sound->samples.data() + sound->samples.size() > data + size) {
        std::abort();
    }
    return 0;
}
