#pragma once
// Helpers of the sound tests: WAV bytes made by hand, tones, and channel levels measured in
// what the loopback device renders.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "platform/audio/SoundDevice.h"
#include "platform/audio/SoundDiagnostics.h"
#include "support/TempDir.h"

namespace lumetra::test {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
inline void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
inline void PutId(Bytes& b, const char* id) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(id[i]));
}

// A "fmt " chunk body of 16, 18 or 40 bytes (40: the extensible form around `tag`).
inline Bytes FormatChunk(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                         size_t size = 16) {
    Bytes f;
    const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    Put16(f, size == 40 ? 0xFFFE : tag);
    Put16(f, channels);
    Put32(f, rate);
    Put32(f, rate * align);
    Put16(f, align);
    Put16(f, bits);
    if (size >= 18) Put16(f, static_cast<uint32_t>(size - 18));
    if (size == 40) {
        Put16(f, bits);
        Put32(f, channels == 1 ? 4 : 3);
        Put16(f, tag);
        const uint8_t tail[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
        f.insert(f.end(), tail, tail + 14);
    }
    return f;
}

inline void PutChunk(Bytes& b, const char* id, const Bytes& body, uint32_t declared) {
    PutId(b, id);
    Put32(b, declared);
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() & 1) b.push_back(0);
}

// A RIFF WAVE of a format chunk and a data chunk (with declared sizes that may lie).
inline Bytes WavBytes(const Bytes& fmt, const Bytes& data, uint32_t dataDeclared) {
    Bytes b;
    PutId(b, "RIFF");
    Put32(b, 0);
    PutId(b, "WAVE");
    PutChunk(b, "fmt ", fmt, static_cast<uint32_t>(fmt.size()));
    PutChunk(b, "data", data, dataDeclared);
    const uint32_t riff = static_cast<uint32_t>(b.size() - 8);
    for (int i = 0; i < 4; ++i) b[4 + i] = (riff >> (8 * i)) & 0xFF;
    return b;
}

// 16-bit samples of a sine at `amplitude` (of full scale), `channels` interleaved copies.
inline Bytes SineS16(double seconds, uint32_t rate, double amplitude, uint16_t channels = 1,
                     double hz = 440) {
    Bytes b;
    const auto frames = static_cast<size_t>(seconds * rate);
    for (size_t i = 0; i < frames; ++i) {
        const double v = amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate);
        for (uint16_t c = 0; c < channels; ++c) {
            Put16(b, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767))));
        }
    }
    return b;
}

inline Bytes MonoWav(double seconds, uint32_t rate, double amplitude) {
    const Bytes data = SineS16(seconds, rate, amplitude);
    return WavBytes(FormatChunk(1, 1, rate, 16), data, static_cast<uint32_t>(data.size()));
}

struct Levels {
    double left = 0;
    double right = 0;
};

// RMS of each channel of interleaved stereo.
inline Levels Rms(const std::vector<float>& stereo) {
    double l = 0, r = 0;
    const size_t frames = stereo.size() / 2;
    for (size_t i = 0; i < frames; ++i) {
        l += double{stereo[2 * i]} * stereo[2 * i];
        r += double{stereo[2 * i + 1]} * stereo[2 * i + 1];
    }
    if (frames == 0) return {};
    return {std::sqrt(l / frames), std::sqrt(r / frames)};
}

// The loopback devices a Linux build can test: OpenAL Soft's and our software mixer (the
// Windows build's loopback device), which must give the same numbers.
struct LoopbackBackend {
    const char* name;
    std::unique_ptr<audio::LoopbackSoundDevice> (*open)(uint32_t sampleRate);
};

inline std::string BackendName(const testing::TestParamInfo<LoopbackBackend>& info) {
    return info.param.name;
}
inline void PrintTo(const LoopbackBackend& backend, std::ostream* out) {
    *out << backend.name;
}

inline std::vector<float> Render(audio::LoopbackSoundDevice& device, double seconds) {
    std::vector<float> out(static_cast<size_t>(seconds * device.SampleRate()) * 2);
    device.Render(out.data(), out.size() / 2);
    return out;
}

// Collects the sound diagnostics for the life of the object.
class DiagnosticLog {
public:
    DiagnosticLog() {
        previous_ =
            audio::SetSoundDiagnosticSink([this](const std::string& l) { lines.push_back(l); });
    }
    ~DiagnosticLog() { audio::SetSoundDiagnosticSink(std::move(previous_)); }
    std::vector<std::string> lines;

private:
    audio::SoundDiagnosticSink previous_;
};

// A fresh directory for one test, removed afterwards.
class ScratchDir {
public:
    ScratchDir() : path(MakeFreshTempDirectory("lumetra-test-")) {}
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::filesystem::path path;
};

}  // namespace lumetra::test
