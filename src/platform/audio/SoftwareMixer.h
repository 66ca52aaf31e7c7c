#pragma once
// A loopback sound device of our own: wave buffers and music mixed in software into
// interleaved stereo floats, for the builds whose audio library has no loopback device
// (Windows). It follows the OpenAL Soft loopback device of the Linux build: the same
// levels, stereo positions, looping, positions and music events, so that the tests of the
// sound code give the same numbers on either.

#include <cstdint>
#include <memory>

#include "platform/audio/SoundDevice.h"

namespace lumetra::audio {

// Null for a rate of 0 or above 768 kHz.
std::unique_ptr<LoopbackSoundDevice> CreateSoftwareLoopbackDevice(uint32_t sampleRate);

}  // namespace lumetra::audio
