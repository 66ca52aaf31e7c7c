// lumetra-soundgen: makes the demo's sounds from our own synthesis, so the demo carries no
// recorded or copied audio.
//
//   lumetra-soundgen OUTDIR
//
// Writes OUTDIR/ambient.wav (a seamless loop of wind over water), OUTDIR/chirp.wav (a short
// bird call, played at random intervals) and OUTDIR/music.wav (a short tune for the
// playlist): 16-bit mono at 16 kHz.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 16000;
constexpr float kPi = 3.14159265f;

void WriteWave(const fs::path& path, const std::vector<float>& samples) {
    std::vector<uint8_t> out;
    const auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    put(36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(kRate, 4);
    put(kRate * 2, 4);
    put(2, 2);
    put(16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put(dataBytes, 4);
    for (float s : samples) {
        const float clipped = std::fmax(-1.0f, std::fmin(1.0f, s));
        put(static_cast<uint16_t>(static_cast<int16_t>(std::lround(clipped * 32767))), 2);
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    if (!file) throw std::runtime_error("cannot write " + path.string());
}

// Wind over water: low-passed noise whose strength swells slowly. The loop's end fades into
// its start, so it repeats without a click.
std::vector<float> Ambient(float seconds) {
    const size_t n = static_cast<size_t>(seconds * kRate);
    const size_t fade = kRate / 2;
    std::vector<float> raw(n + fade);
    uint32_t state = 12345;
    float low = 0, lower = 0;
    for (size_t i = 0; i < raw.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        const float white = static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
        low += 0.06f * (white - low);
        lower += 0.02f * (low - lower);
        const float t = static_cast<float>(i) / kRate;
        const float swell = 0.55f + 0.45f * std::sin(2 * kPi * t / seconds);
        raw[i] = 2.2f * lower * swell + 0.5f * (low - lower) * 0.3f;
    }
    std::vector<float> loop(raw.begin(), raw.begin() + static_cast<long>(n));
    for (size_t i = 0; i < fade; ++i) {
        const float w = static_cast<float>(i) / fade;
        loop[i] = loop[i] * w + raw[n + i] * (1 - w);
    }
    return loop;
}

// Two rising whistles with a soft envelope.
std::vector<float> Chirp() {
    std::vector<float> out(static_cast<size_t>(0.5f * kRate), 0.0f);
    for (int call = 0; call < 2; ++call) {
        const size_t start = static_cast<size_t>((0.02f + 0.22f * call) * kRate);
        const size_t length = static_cast<size_t>(0.16f * kRate);
        float phase = 0;
        for (size_t i = 0; i < length && start + i < out.size(); ++i) {
            const float u = static_cast<float>(i) / length;
            const float frequency = 2400 + 1600 * u + 300 * std::sin(2 * kPi * 18 * u);
            phase += 2 * kPi * frequency / kRate;
            const float envelope = std::sin(kPi * u) * std::sin(kPi * u);
            out[start + i] += 0.45f * envelope * std::sin(phase);
        }
    }
    return out;
}

// A slow arpeggio on a pentatonic scale, soft bell-like tones.
std::vector<float> Music(float seconds) {
    const float notes[] = {220.0f, 261.63f, 293.66f, 329.63f, 392.0f, 440.0f, 523.25f};
    const int pattern[] = {0, 2, 4, 6, 5, 3, 1, 4, 0, 3, 5, 6, 4, 2, 1, 3};
    std::vector<float> out(static_cast<size_t>(seconds * kRate), 0.0f);
    const float beat = 0.5f;
    for (int k = 0; k * beat < seconds; ++k) {
        const float f = notes[pattern[k % 16]];
        const size_t start = static_cast<size_t>(k * beat * kRate);
        for (size_t i = 0; start + i < out.size() && i < static_cast<size_t>(1.6f * kRate); ++i) {
            const float t = static_cast<float>(i) / kRate;
            const float envelope = std::exp(-2.2f * t) * std::fmin(1.0f, t * 200);
            out[start + i] += 0.22f * envelope *
                              (std::sin(2 * kPi * f * t) + 0.3f * std::sin(4 * kPi * f * t));
        }
    }
    // The tune fades out at its end, so the playlist's repeat starts without a click.
    const size_t fade = kRate / 2;
    for (size_t i = 0; i < fade && i < out.size(); ++i) {
        out[out.size() - 1 - i] *= static_cast<float>(i) / fade;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: lumetra-soundgen OUTDIR\n";
        return 2;
    }
    try {
        const fs::path out = argv[1];
        fs::create_directories(out);
        WriteWave(out / "ambient.wav", Ambient(6));
        WriteWave(out / "chirp.wav", Chirp());
        WriteWave(out / "music.wav", Music(8));
    } catch (const std::exception& e) {
        std::cerr << "lumetra-soundgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
