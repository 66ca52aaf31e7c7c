// The Windows sound output: without an output device (no card, as under wine on a build
// machine) the player runs silent after one line saying why; with one, the wave buffers
// behave as the layers need.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/SoundDevice.h"
#include "platform/audio/SoundDiagnostics.h"
#include "support/TempDir.h"

namespace lumetra::audio {
namespace {

TEST(WindowsSoundTest, AnOutputPlaysBuffersOrTheNullDeviceSaysWhy) {
    std::vector<std::string> lines;
    const auto previous = SetSoundDiagnosticSink([&](const std::string& line) { lines.push_back(line); });
    auto device = StartSoundDevice();
    SetSoundDiagnosticSink(previous);
    ASSERT_TRUE(device);
    if (device->IsSilent()) {
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("DirectSound"), std::string::npos) << lines[0];
        EXPECT_FALSE(device->CreateWaveBuffer({}, std::vector<uint8_t>(400)));
        GTEST_SKIP() << "no sound output here: " << lines[0];
    }
    EXPECT_TRUE(lines.empty());
    // A tenth of a second of 8-bit mono at 8 kHz.
    const std::vector<uint8_t> tone(800, 128);
    auto samples = device->DecodeSamples({SampleType::U8, 1, 8000}, tone);
    ASSERT_TRUE(samples);
    EXPECT_EQ(samples->DecodedBytes(), 800u * 4);  // 16-bit stereo
    auto once = device->CreateWaveBuffer(samples);
    auto looping = device->CreateWaveBuffer(samples);
    ASSERT_TRUE(once && looping);
    device->SetMasterVolume(100, false);
    once->SetVolume(-20000);  // clamped, not refused
    once->SetPan(20000);
    once->SetCurrentPosition(100000);  // past the end: clamped
    once->Play(false);
    looping->Play(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_FALSE(once->IsPlaying()) << "a sound played once ends";
    EXPECT_TRUE(looping->IsPlaying());
    looping->Stop();
    EXPECT_FALSE(looping->IsPlaying());
    // Three channels are refused with a line, not played wrongly.
    EXPECT_FALSE(device->DecodeSamples({SampleType::S16, 3, 8000}, std::vector<uint8_t>(600)));
    device->StopOutput();
}

// A RIFF WAVE file of `frames` frames of 16-bit mono silence at 8 kHz.
void WriteWave(const std::filesystem::path& path, uint32_t frames) {
    auto u32 = [](std::ofstream& out, uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::ofstream& out, uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    u32(out, 36 + frames * 2);
    out.write("WAVEfmt ", 8);
    u32(out, 16);
    u16(out, 1);
    u16(out, 1);
    u32(out, 8000);
    u32(out, 16000);
    u16(out, 2);
    u16(out, 16);
    out.write("data", 4);
    u32(out, frames * 2);
    const std::vector<char> silence(frames * 2, 0);
    out.write(silence.data(), static_cast<std::streamsize>(silence.size()));
}

// Under wine this also checks that the process ends cleanly after music: a media source left
// running keeps GStreamer's threads, which crash the process at exit (status 139, after the
// tests passed).
TEST(WindowsSoundTest, MusicPlaysToItsEndAndSaysSo) {
    auto device = StartSoundDevice();
    if (device->IsSilent()) GTEST_SKIP() << "no sound output here";
    lumetra::test::TempDir dir;
    const std::filesystem::path file = std::filesystem::u8path(dir / "music.wav");
    WriteWave(file, 2000);  // a quarter of a second
    MusicPlayer& music = device->Music();
    music.SetVolume(100, false);
    // The player's events come through this thread's messages, as the frame loop pumps them.
    const auto nextEvent = [&](std::chrono::milliseconds wait) {
        int event = kNoMusicEvent;
        const auto end = std::chrono::steady_clock::now() + wait;
        while (event == kNoMusicEvent && std::chrono::steady_clock::now() < end) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            music.Update();
            event = music.NextEvent();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return event;
    };
    ASSERT_TRUE(music.Play(file));
    EXPECT_EQ(nextEvent(std::chrono::seconds(5)), kMusicComplete);
    EXPECT_EQ(music.NextEvent(), kNoMusicEvent);
    // Stopped at once (before the player has its file): it does not start later on its own.
    ASSERT_TRUE(music.Play(file));
    music.Stop();
    EXPECT_EQ(nextEvent(std::chrono::milliseconds(800)), kNoMusicEvent);
    // A file that is no music is refused, with no event after it.
    const std::filesystem::path bad = std::filesystem::u8path(dir / "bad.wav");
    std::ofstream(bad) << "not a sound";
    std::vector<std::string> lines;
    const auto previous = SetSoundDiagnosticSink([&](const std::string& line) { lines.push_back(line); });
    const bool played = music.Play(bad);
    SetSoundDiagnosticSink(previous);
    EXPECT_FALSE(played);
    EXPECT_EQ(lines.size(), 1u);
    device->StopOutput();
}

}  // namespace
}  // namespace lumetra::audio
