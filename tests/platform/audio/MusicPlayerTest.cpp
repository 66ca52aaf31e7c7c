// The music player on the loopback devices (OpenAL Soft's and our software mixer): every
// supported format streams in full at the music level, the end of a file is an event taken on
// the caller's loop, and files that cannot be decoded play nothing. The WAV decoder of our
// own (the software mixer's on Windows) gives what libsndfile gives.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <fstream>

#include "AudioTestSupport.h"
#include "platform/audio/MusicDecoder.h"
#include "platform/audio/SoftwareMixer.h"
#include "platform/audio/SoundDevice.h"

namespace lumetra::audio {
namespace {

constexpr uint32_t kRate = 48000;
constexpr double kFrame = 1.0 / 60;  // the caller's frame period

// Writes a 0.5-amplitude 440 Hz mono tone through libsndfile (the test's own encoder).
// With more channels, channel c holds the tone at 1/(c+1) of that amplitude.
bool WriteTone(const std::filesystem::path& path, int format, double seconds, int rate = 44100,
               int channels = 1) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    std::vector<float> samples(static_cast<size_t>(seconds * rate) * channels);
    for (size_t i = 0; i < samples.size(); ++i) {
        const size_t frame = i / channels;
        samples[i] = static_cast<float>(0.5 / (1 + i % channels) *
                                        std::sin(2 * std::numbers::pi * 440 * frame / rate));
    }
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size() / channels));
    sf_close(file);
    return true;
}

class MusicPlayerTest : public ::testing::TestWithParam<test::LoopbackBackend> {
protected:
    void SetUp() override {
        device = GetParam().open(kRate);
        ASSERT_NE(device, nullptr);
        device->Music().SetVolume(100, false);
    }
    // Renders frame by frame, updating the player, until its end event or `limit` seconds;
    // returns the seconds rendered and the sound of the first 0.2 s.
    double PlayToEnd(double limit, std::vector<float>* start = nullptr) {
        MusicPlayer& music = device->Music();
        double t = 0;
        while (t < limit) {
            auto out = test::Render(*device, kFrame);
            if (start && t < 0.2) start->insert(start->end(), out.begin(), out.end());
            t += kFrame;
            music.Update();
            if (music.NextEvent() == kMusicComplete) return t;
        }
        return -1;
    }
    test::ScratchDir dir;
    std::unique_ptr<LoopbackSoundDevice> device;
};

TEST_P(MusicPlayerTest, EveryFormatPlaysInFullAndEndsWithOneEvent) {
    struct Case {
        const char* name;
        int format;
    } const cases[] = {
        {"a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        {"a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"a.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        {"a.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir.path / c.name;
        ASSERT_TRUE(WriteTone(path, c.format, 2.0));
        ASSERT_TRUE(device->Music().Play(path));
        std::vector<float> start;
        const double ended = PlayToEnd(5.0, &start);
        // The end comes within a frame of the file's 2 s (MP3 adds up to ~0.1 s of padding).
        EXPECT_GE(ended, 2.0 - 1e-9);  // (the sum of the frame periods)
        EXPECT_LE(ended, 2.0 + 0.12 + kFrame);
        const test::Levels level = test::Rms({start.begin() + 9600, start.end()});
        EXPECT_NEAR(level.left, 0.5 / std::sqrt(2.0), 0.02);  // mono on both sides
        EXPECT_NEAR(level.right, level.left, 1e-6);
        device->Music().Update();
        EXPECT_EQ(device->Music().NextEvent(), kNoMusicEvent);  // one event per file
    }
}

TEST_P(MusicPlayerTest, VolumeFollowsTheMusicRuleAndIgnoresTheMaster) {
    const auto path = dir.path / "a.wav";
    ASSERT_TRUE(WriteTone(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2.0, kRate));
    // Until a volume is set the music is silent: the player sets the user's volume and mute
    // after the playlist has started, and nothing may sound at full level before.
    auto fresh = GetParam().open(kRate);
    ASSERT_TRUE(fresh->Music().Play(path));
    EXPECT_EQ(test::Rms(test::Render(*fresh, 0.1)).left, 0.0);
    fresh.reset();

    MusicPlayer& music = device->Music();
    ASSERT_TRUE(music.Play(path));
    device->SetMasterVolume(100, true);  // the layers' master: not the music's
    const double full = 0.5 / std::sqrt(2.0);
    struct Case {
        uint32_t volume;
        bool mute;
        double level;
    } const cases[] = {
        {100, false, full}, {50, false, full * 0.1}, {0, false, full * 0.01}, {100, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume);
        music.SetVolume(c.volume, c.mute);
        test::Render(*device, 0.05);  // past the gain change
        music.Update();
        EXPECT_NEAR(test::Rms(test::Render(*device, 0.1)).left, c.level, c.level * 0.01 + 1e-7);
    }
}

TEST_P(MusicPlayerTest, UndecodableFilesPlayNothingAndSayWhy) {
    test::DiagnosticLog log;
    std::ofstream(dir.path / "text.mp3") << "this is not music at all, just some words";
    std::ofstream(dir.path / "sync.mp3") << "\xFF\xFB garbage after a frame sync";
    std::ofstream(dir.path / "tiny.ogg") << "Og";
    std::ofstream(dir.path / "head.wav") << "RIFF\x24\0\0\0WAVEfmt ";
    MusicPlayer& music = device->Music();
    for (const char* name : {"text.mp3", "sync.mp3", "tiny.ogg", "head.wav", "missing.wav"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(music.Play(dir.path / name));
        EXPECT_EQ(PlayToEnd(0.5), -1);  // no sound, no event
    }
    EXPECT_EQ(log.lines.size(), 5u);

    // A file that plays cuts off the previous one: only its own end is reported.
    const auto a = dir.path / "a.wav";
    ASSERT_TRUE(WriteTone(a, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.5));
    ASSERT_TRUE(music.Play(a));
    test::Render(*device, 0.3);
    ASSERT_TRUE(music.Play(a));
    const double ended = PlayToEnd(2.0);
    EXPECT_NEAR(ended, 0.5, kFrame + 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Loopback, MusicPlayerTest,
                         testing::Values(test::LoopbackBackend{"OpenAL", OpenLoopbackSoundDevice},
                                         test::LoopbackBackend{"SoftwareMixer",
                                                               CreateSoftwareLoopbackDevice}),
                         test::BackendName);

// Every sample form of WAV, extra chunks (libsndfile writes some) and more than two channels:
// our reader gives libsndfile's samples, read in pieces of any size.
TEST(WaveMusicDecoder, GivesWhatLibsndfileGives) {
    test::ScratchDir dir;
    struct Case {
        const char* name;
        int format;
        int channels;
    } const cases[] = {
        {"u8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1},
        {"s16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2},
        {"s24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2},
        {"s32.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 1},
        {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2},
        {"extensible.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 2},
        {"three.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir.path / c.name;
        ASSERT_TRUE(WriteTone(path, c.format, 0.3, 22050, c.channels));
        std::string error;
        auto ours = OpenWaveMusicDecoder(path, error);
        ASSERT_NE(ours, nullptr) << error;
        auto theirs = OpenMusicDecoder(path, error);
        ASSERT_NE(theirs, nullptr) << error;
        EXPECT_EQ(ours->SampleRate(), 22050u);
        const auto readAll = [](MusicDecoder& decoder, size_t piece) {
            std::vector<float> all, chunk(2 * piece);
            while (size_t got = decoder.Read(chunk.data(), piece)) {
                all.insert(all.end(), chunk.begin(), chunk.begin() + 2 * got);
            }
            return all;
        };
        const std::vector<float> got = readAll(*ours, 1000);
        const std::vector<float> want = readAll(*theirs, 8192);
        ASSERT_EQ(got.size(), want.size());
        EXPECT_EQ(got.size(), 2u * 6615);
        for (size_t i = 0; i < got.size(); ++i) ASSERT_NEAR(got[i], want[i], 1e-6) << i;
    }

    // What is not a WAV file it can play is refused with the reason.
    std::ofstream(dir.path / "text.wav") << "RIFF, but not a WAVE form at all";
    for (const char* name : {"text.wav", "missing.wav"}) {
        std::string error;
        EXPECT_EQ(OpenWaveMusicDecoder(dir.path / name, error), nullptr);
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace lumetra::audio
