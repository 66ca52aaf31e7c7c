// Wave buffers on the loopback devices (OpenAL Soft's and our software mixer): what is asked
// for is what the rendered samples show.

#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "platform/audio/PcmConvert.h"
#include "platform/audio/SoftwareMixer.h"
#include "platform/audio/SoundDevice.h"

namespace lumetra::audio {
namespace {

using test::Render;
using test::Rms;

// Output rate of every loopback device here. Rendered output is interleaved stereo, so 0.1 s is
// 4800 frames, or 9600 samples.
constexpr uint32_t kRate = 48000;

class WaveBufferTest : public ::testing::TestWithParam<test::LoopbackBackend> {
protected:
    // Opens a fresh device for each test from the backend the suite was instantiated with; the
    // ASSERT stops the test body when opening fails.
    void SetUp() override {
        device = GetParam().open(kRate);
        ASSERT_NE(device, nullptr);
    }
    // Makes a sine of amplitude 0.5 and the given length, kept in the fixture's samples, and turns
    // it into an S16 buffer at kRate.
    std::shared_ptr<WaveBuffer> Tone(double seconds, uint16_t channels = 1) {
        samples = test::SineS16(seconds, kRate, 0.5, channels);
        return device->CreateWaveBuffer({SampleType::S16, channels, kRate}, samples);
    }
    test::Bytes samples;
    std::unique_ptr<LoopbackSoundDevice> device;
};

TEST_P(WaveBufferTest, LevelsAndPositionsAreTheChannelGains) {
    const double full = 0.5 / std::sqrt(2.0);   // RMS of the tone at full level
    const double down50 = full * 0.0031622776;  // 50 dB down
    struct Case {
        int32_t volume, pan;
        double left, right;
    } const cases[] = {
        {0, 0, full, full},   {-2000, 0, full * 0.1, full * 0.1}, {-5000, 0, down50, down50},
        {-10000, 0, 0, 0},    {0, -5000, full, down50},           {0, 5000, down50, full},
        {0, -10000, full, 0}, {-2000, 10000, 0, full * 0.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.volume << " " << c.pan);
        auto buffer = Tone(1.0);
        buffer->SetVolume(c.volume);
        buffer->SetPan(c.pan);
        buffer->Play(true);
        const test::Levels got = Rms(Render(*device, 0.5));
        // The relative tolerance plus 1e-7 leaves an absolute floor, so the cases that expect
        // exact silence can pass.
        EXPECT_NEAR(got.left, c.left, c.left * 1e-3 + 1e-7);
        EXPECT_NEAR(got.right, c.right, c.right * 1e-3 + 1e-7);
    }
}

TEST_P(WaveBufferTest, MasterLevelScalesEveryBuffer) {
    const double full = 0.5 / std::sqrt(2.0);
    // A level change fades in over one mixing step: measure after it.
    const auto settled = [&] {
        test::Render(*device, 0.05);
        return Rms(Render(*device, 0.25)).left;
    };
    auto buffer = Tone(1.0);
    buffer->Play(true);
    device->SetMasterVolume(0, false);  // −5000
    EXPECT_NEAR(settled(), full * 0.0031622776, 1e-5);
    device->SetMasterVolume(100, true);
    EXPECT_EQ(settled(), 0.0);
    auto later = Tone(1.0);  // made while muted: muted too
    later->Play(true);
    EXPECT_EQ(settled(), 0.0);
    // Only the first buffer is stopped and the later one keeps playing, so after unmuting the
    // level is that of one tone.
    buffer->Stop();
    device->SetMasterVolume(100, false);
    EXPECT_NEAR(settled(), full, 1e-3);
}

TEST_P(WaveBufferTest, StereoSidesStayApartAndPanAppliesPerSide) {
    // Left channel the tone, right channel silent.
    test::Bytes stereo;
    const test::Bytes mono = test::SineS16(1.0, kRate, 0.5);
    // Each 2-byte mono sample becomes one stereo frame: its two bytes go to the left, and two zero
    // bytes go to the right.
    for (size_t i = 0; i + 1 < mono.size(); i += 2) {
        stereo.insert(stereo.end(), {mono[i], mono[i + 1], 0, 0});
    }
    auto buffer = device->CreateWaveBuffer({SampleType::S16, 2, kRate}, stereo);
    buffer->SetPan(-2000);  // right side 20 dB down: it is silent anyway
    buffer->Play(true);
    const test::Levels got = Rms(Render(*device, 0.5));
    EXPECT_NEAR(got.left, 0.5 / std::sqrt(2.0), 1e-3);
    EXPECT_EQ(got.right, 0.0);
}

TEST_P(WaveBufferTest, PlayOnceStopAndPosition) {
    auto buffer = Tone(0.1);
    buffer->Play(false);
    // Played once, the whole 0.1 s tone falls in the first 0.1 s rendered, and the next 0.1 s is
    // silent.
    EXPECT_GT(Rms(Render(*device, 0.1)).left, 0.3);
    EXPECT_EQ(Rms(Render(*device, 0.1)).left, 0.0);  // ended
    EXPECT_FALSE(buffer->IsPlaying());

    // Stop keeps the position: 0.05 s, stop, play on: 0.05 s more, then the end.
    buffer->SetCurrentPosition(0);
    buffer->Play(false);
    Render(*device, 0.05);
    buffer->Stop();
    EXPECT_FALSE(buffer->IsPlaying());
    EXPECT_EQ(Rms(Render(*device, 0.05)).left, 0.0);
    buffer->Play(false);
    const auto rest = Render(*device, 0.1);
    // In interleaved samples, 4000 is about 0.042 s, still inside the 0.05 s left to play. From
    // 5000, about 0.052 s, the tone has ended; the gap between the two leaves room for the edge.
    EXPECT_GT(Rms({rest.begin(), rest.begin() + 4000}).left, 0.3);
    EXPECT_EQ(Rms({rest.begin() + 5000, rest.end()}).left, 0.0);

    // Play on a playing buffer changes only the looping: the sound is not restarted.
    buffer->SetCurrentPosition(0);
    buffer->Play(true);
    Render(*device, 0.05);
    buffer->Play(false);
    const auto tail = Render(*device, 0.1);
    // Had Play restarted the sound, 0.1 s of tone would follow. Without a restart, the remaining
    // 0.05 s ends before sample 5000.
    EXPECT_EQ(Rms({tail.begin() + 5000, tail.end()}).left, 0.0);
}

TEST_P(WaveBufferTest, OtherRatesPlayForTheirOwnLength) {
    for (uint32_t rate : {11025u, 44100u, 96000u}) {
        SCOPED_TRACE(rate);
        samples = test::SineS16(0.2, rate, 0.5);
        auto buffer = device->CreateWaveBuffer({SampleType::S16, 1, rate}, samples);
        // The position counts source frames, so rate / 10 is 0.1 s into the 0.2 s tone at every
        // rate.
        buffer->SetCurrentPosition(rate / 10);  // half way: 0.1 s left
        buffer->Play(false);
        const auto out = Render(*device, 0.15);
        // (OpenAL Soft fades in a sound started part way, over about 0.04 s; ours does not.)
        EXPECT_NEAR(Rms({out.begin() + 2 * 2400, out.begin() + 2 * 4600}).left,
                    0.5 / std::sqrt(2.0), 0.01);
        // From frame 5000, about 0.104 s, the 0.1 s that was left has played out. The window
        // measured above, frames 2400 to 4600, starts after the fade.
        EXPECT_EQ(Rms({out.begin() + 2 * 5000, out.end()}).left, 0.0);
    }
}

TEST(PcmConvert, SampleTypesConvertToTheSameLevel) {
    const std::vector<std::pair<PcmFormat, test::Bytes>> cases = {
        {{SampleType::U8, 1, kRate}, {0x80, 0xC0, 0x40, 0xFF}},
        {{SampleType::S16, 1, kRate}, {0x00, 0x00, 0x00, 0x40, 0x00, 0xC0, 0xFF, 0x7F}},
        {{SampleType::S24, 1, kRate}, {0, 0, 0, 0, 0, 0x40, 0, 0, 0xC0, 0xFF, 0xFF, 0x7F}},
        {{SampleType::F32, 1, kRate}, {0, 0, 0, 0, 0, 0, 0, 0x3F, 0, 0, 0, 0xBF, 0, 0, 0x80, 0x7F}},
    };
    for (const auto& [format, bytes] : cases) {
        // Four mono samples of each type give eight floats, left and right in turn. Each row is
        // meant to give 0, +0.5, −0.5 and full scale.
        const std::vector<float> got = ToStereoFloat(format, bytes);
        ASSERT_EQ(got.size(), 8u);
        EXPECT_EQ(got[0], 0.0f);
        EXPECT_NEAR(got[2], 0.5f, 1e-6);
        EXPECT_NEAR(got[4], -0.5f, 1e-6);
        EXPECT_NEAR(got[6], 1.0f, 0.01f);  // full scale (float +inf clamped)
        EXPECT_EQ(got[1], got[0]);         // mono on both sides
    }
}

TEST_P(WaveBufferTest, RefusesWhatItCannotPlay) {
    test::DiagnosticLog log;
    // Three channels, a rate of zero, and three bytes where one S16 stereo frame needs four: each
    // is refused with null and one diagnostic line.
    EXPECT_EQ(device->CreateWaveBuffer({SampleType::S16, 3, kRate}, test::Bytes(600)), nullptr);
    EXPECT_EQ(device->CreateWaveBuffer({SampleType::S16, 1, 0}, test::Bytes(600)), nullptr);
    EXPECT_EQ(device->CreateWaveBuffer({SampleType::S16, 2, kRate}, test::Bytes(3)), nullptr);
    EXPECT_EQ(log.lines.size(), 3u);
}

// Every TEST_P above runs on both backends, named in the test output by BackendName.
INSTANTIATE_TEST_SUITE_P(Loopback, WaveBufferTest,
                         testing::Values(test::LoopbackBackend{"OpenAL", OpenLoopbackSoundDevice},
                                         test::LoopbackBackend{"SoftwareMixer",
                                                               CreateSoftwareLoopbackDevice}),
                         test::BackendName);

TEST(NullSoundDevice, IsSilentAndAcceptsEverything) {
    auto device = CreateNullSoundDevice();
    EXPECT_TRUE(device->IsSilent());
    // The null device makes no buffer even for a default format, yet it takes volume, music and
    // stop calls. Music Play reports success for a path that does not exist, and no event follows.
    EXPECT_EQ(device->CreateWaveBuffer({}, test::Bytes(100)), nullptr);
    device->SetMasterVolume(50, false);
    EXPECT_TRUE(device->Music().Play("/nonexistent"));
    device->Music().Update();
    EXPECT_EQ(device->Music().NextEvent(), kNoMusicEvent);
    device->StopOutput();
}

}  // namespace
}  // namespace lumetra::audio
