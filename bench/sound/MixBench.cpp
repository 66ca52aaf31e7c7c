// The cost of the player's sound: 16 looping wave-sound layers and one music stream mixed on
// the loopback device, per second of audio (CPU time of the iteration), and how late the end
// of a music file is noticed when the frame loop polls at the player's frame periods.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string_view>

#include "platform/audio/SoundDevice.h"
#include "sound/MusicPlaylist.h"
#include "sound/Sound.h"
#include "scene/DocResManager.h"
#include "scene/SceneContext.h"

namespace lumetra {
namespace {

constexpr uint32_t kOutputRate = 48000;
constexpr uint32_t kFileRate = 44100;  // resampled on the way out, as real files are

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
void PutText(Bytes& b, std::string_view text) {
    b.insert(b.end(), text.begin(), text.end());
}

// A 16-bit PCM WAV of a tone.
Bytes ToneWav(double seconds, uint16_t channels, double hz) {
    const auto frames = static_cast<uint32_t>(seconds * kFileRate);
    const uint32_t dataBytes = frames * channels * 2;
    Bytes b;
    PutText(b, "RIFF");
    Put32(b, 36 + dataBytes);
    PutText(b, "WAVEfmt ");
    Put32(b, 16);
    Put16(b, 1);
    Put16(b, channels);
    Put32(b, kFileRate);
    Put32(b, kFileRate * channels * 2);
    Put16(b, channels * 2);
    Put16(b, 16);
    PutText(b, "data");
    Put32(b, dataBytes);
    for (uint32_t i = 0; i < frames; ++i) {
        const double v = 0.2 * std::sin(2 * M_PI * hz * i / kFileRate);
        for (uint16_t c = 0; c < channels; ++c) {
            Put16(b, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767))));
        }
    }
    return b;
}

// The sound of one running slide: its looping layers and the music playlist.
struct Scene {
    explicit Scene(int layers, double musicSeconds) {
        device = audio::OpenLoopbackSoundDevice(kOutputRate);
        if (!device) return;
        context.sound = device.get();
        context.resources = &resources;
        for (int i = 0; i < layers; ++i) {
            const ds_string path = u"layer" + Utf8ToUtf16(std::to_string(i)) + u".wav";
            const FileKey key = resources.RegisterBlocks(
                {FileBlock{0, u"", ToneWav(3.0 + 0.25 * i, 1, 200.0 + 50 * i), path}}, {});
            DS_WAV_Constructor description;
            description.soundFile.path = key.path;
            description.soundFile.ident = key.ident;
            description.volume.value = 60 + i;
            description.pan.value = static_cast<unsigned>(i * 6);
            sounds.push_back(description.CreateObject(context));
            sounds.back()->SetActive(true);
        }
        if (musicSeconds > 0) {
            audio.push_back(std::make_shared<DS_AudioFile>());
            audio[0]->file = {ToneWav(musicSeconds, 2, 330), u"C:\\Music\\theme.wav"};
            playlist = std::make_unique<MusicPlaylist>(device->Music());
            playlist->Prepare(audio);
            playlist->Start();
            device->Music().SetVolume(100, false);
        }
    }
    std::unique_ptr<audio::LoopbackSoundDevice> device;
    DS_DocResManager resources;
    SceneContext context;
    std::vector<std::unique_ptr<DS_ABObj>> sounds;
    std::vector<std::shared_ptr<DS_AudioFile>> audio;
    std::unique_ptr<MusicPlaylist> playlist;
};

// One iteration: one second of audio, mixed in frames of 1/60 s with the playlist polled
// after each, as the frame loop does.
void BM_MixOneSecond(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)), state.range(1) ? 30.0 : 0.0);
    if (!scene.device) {
        state.SkipWithError("no loopback device");
        return;
    }
    constexpr size_t kFrames = kOutputRate / 60;
    std::vector<float> out(kFrames * 2);
    for (auto _ : state) {
        for (int frame = 0; frame < 60; ++frame) {
            scene.device->Render(out.data(), kFrames);
            if (scene.playlist) scene.playlist->FrameMove();
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["layers"] = static_cast<double>(state.range(0));
    state.counters["music"] = static_cast<double>(state.range(1));
}
BENCHMARK(BM_MixOneSecond)
    ->Args({16, 1})
    ->Args({16, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond);

// How long after the last sample of a music file the playlist learns of its end, for the
// player's frame periods of 10, 30 and 60 ms (the output mixes in steps of a frame period).
void BM_MusicEndNoticed(benchmark::State& state) {
    const auto periodMs = static_cast<double>(state.range(0));
    const auto step = static_cast<size_t>(kOutputRate * periodMs / 1000);
    std::vector<float> out(step * 2);
    double worst = 0, total = 0;
    int files = 0;
    for (auto _ : state) {
        Scene scene(0, 0.0);
        auto& music = scene.device->Music();
        // Lengths that do not line up with the mixing steps.
        const double seconds = 0.5 + 0.0037 * files;
        const Bytes wav = ToneWav(seconds, 2, 330);
        const std::string path = std::filesystem::temp_directory_path() / "lumetra-bench-end.wav";
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(wav.data(), 1, wav.size(), f);
        std::fclose(f);
        const double length =
            static_cast<double>(static_cast<uint32_t>(seconds * kFileRate)) / kFileRate;
        music.Play(path);
        size_t rendered = 0;
        for (;;) {
            scene.device->Render(out.data(), step);
            rendered += step;
            music.Update();
            if (music.NextEvent() == audio::kMusicComplete) break;
        }
        const double late = static_cast<double>(rendered) / kOutputRate - length;
        worst = std::max(worst, late);
        total += late;
        ++files;
        std::remove(path.c_str());
    }
    state.counters["mean_ms"] = 1000 * total / files;
    state.counters["worst_ms"] = 1000 * worst;
}
BENCHMARK(BM_MusicEndNoticed)->Arg(10)->Arg(30)->Arg(60)->Iterations(20);

}  // namespace
}  // namespace lumetra

BENCHMARK_MAIN();
