// Sound layers on the loopback device: their levels, their slide switching and their random
// plays, measured in the rendered samples against frame time.

#include <gtest/gtest.h>

#include <map>

#include "base/Random.h"
#include "platform/audio/AudioTestSupport.h"
#include "sound/Sound.h"
#include "scene/DocResManager.h"
#include "scene/SceneContext.h"

namespace lumetra {
namespace {

constexpr uint32_t kRate = 48000;
const double kFull = 0.5 / std::sqrt(2.0);    // RMS of the test tone at full level
const double kDown50 = kFull * 0.0031622776;  // 50 dB down

class SoundLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        device = audio::OpenLoopbackSoundDevice(kRate);
        ASSERT_NE(device, nullptr);
        scene.sound = device.get();
        scene.resources = &resources;
        Store(u"tone.wav", test::MonoWav(1.0, kRate, 0.5));
        Store(u"blip.wav", test::MonoWav(0.1, kRate, 0.5));
    }

    // Stores a sound file in the document's resources; layers name it by its path.
    void Store(const ds_string& path, test::Bytes bytes) {
        files[path] = resources.RegisterBlocks({FileBlock{0, u"", std::move(bytes), path}}, {});
    }

    std::unique_ptr<DS_Sound> Layer(const ds_string& file, unsigned volume = 100, unsigned pan = 50,
                                    int mode = 0, unsigned lo = 0, unsigned hi = 5) {
        DS_WAV_Constructor description;
        description.name = u"layer";
        const auto stored = files.find(file);
        description.soundFile.path = file;
        description.soundFile.ident = stored == files.end() ? 0 : stored->second.ident;
        description.volume.value = volume;
        description.pan.value = pan;
        description.playMode.value = mode;
        description.minInterval.value = lo;
        description.maxInterval.value = hi;
        auto object = description.CreateObject(scene);
        return std::unique_ptr<DS_Sound>(static_cast<DS_Sound*>(object.release()));
    }

    test::Levels Settled() {
        test::Render(*device, 0.02);
        return test::Rms(test::Render(*device, 0.2));
    }

    std::unique_ptr<audio::LoopbackSoundDevice> device;
    DS_DocResManager resources;
    std::map<ds_string, FileKey> files;
    SceneContext scene;
};

TEST_F(SoundLayerTest, VolumePanAndMuteAreTheChannelLevels) {
    struct Case {
        unsigned volume, pan, master;
        bool mute;
        double left, right;
    } const cases[] = {
        {100, 50, 100, false, kFull, kFull},
        {0, 50, 100, false, kDown50, kDown50},
        {100, 50, 100, true, 0, 0},
        {100, 0, 100, false, kFull, kDown50},
        {100, 100, 100, false, kDown50, kFull},
        {100, 50, 0, false, kDown50, kDown50},
        {60, 50, 100, false, kFull * 0.1, kFull * 0.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.volume << " " << c.pan << " " << c.mute);
        device->SetMasterVolume(c.master, c.mute);
        auto layer = Layer(u"tone.wav", c.volume, c.pan);
        layer->SetActive(true);
        const test::Levels got = Settled();
        EXPECT_NEAR(got.left, c.left, c.left * 1e-3 + 1e-7);
        EXPECT_NEAR(got.right, c.right, c.right * 1e-3 + 1e-7);
    }
}

TEST_F(SoundLayerTest, LoopsSoundOnlyWhileTheirSlideIsShown) {
    // Two slides prepared at start-up: one loop on the left, one on the right.
    auto first = Layer(u"tone.wav", 100, 0);
    auto second = Layer(u"tone.wav", 100, 100);
    EXPECT_EQ(Settled().left, 0.0);  // prepared, not shown: silent

    first->SetActive(true);
    test::Levels got = Settled();
    EXPECT_NEAR(got.left, kFull, 1e-3);
    EXPECT_LT(got.right, 0.01);

    first->SetActive(false);  // the slide changes
    second->SetActive(true);
    got = Settled();
    EXPECT_LT(got.left, 0.01);
    EXPECT_NEAR(got.right, kFull, 1e-3);

    // The loop goes on past the end of its 1 s sound.
    test::Render(*device, 1.5);
    EXPECT_NEAR(Settled().right, kFull, 1e-3);
}

TEST_F(SoundLayerTest, RandomLayerWithIntervalTwoToTwoPlaysEveryTwoSecondsOfFrameTime) {
    auto layer = Layer(u"blip.wav", 100, 50, 1, 2, 2);
    layer->SetActive(true);
    EXPECT_EQ(Settled().left, 0.0);  // nothing before the first tick

    constexpr float kStep = 0.05f;
    std::vector<float> onsets;
    bool sounding = false;
    for (int frame = 1; frame <= 200; ++frame) {  // 10 s of frames
        const float t = frame * kStep;
        layer->Update(t);
        const bool now = test::Rms(test::Render(*device, kStep)).left > 0.01;
        if (now && !sounding) onsets.push_back(t);
        sounding = now;
    }
    ASSERT_EQ(onsets.size(), 5u);
    EXPECT_FLOAT_EQ(onsets[0], kStep);  // the first tick plays at once
    for (size_t i = 1; i < onsets.size(); ++i) {
        // Due 2 s after the last play; heard on the first frame past that time.
        EXPECT_GE(onsets[i] - onsets[i - 1], 2.0f);
        EXPECT_LE(onsets[i] - onsets[i - 1], 2.0f + kStep + 1e-4f);
    }

    // Switched off with its slide, it neither plays nor counts.
    layer->SetActive(false);
    const float due = static_cast<DS_WAV_Constructor&>(layer->Sound()).nextPlayTime;
    layer->Update(due + 10);
    EXPECT_EQ(Settled().left, 0.0);
    EXPECT_EQ(static_cast<DS_WAV_Constructor&>(layer->Sound()).nextPlayTime, due);
}

TEST_F(SoundLayerTest, RandomIntervalsLieBetweenTheBoundsEitherWayRound) {
    for (auto [lo, hi] : {std::pair{1u, 3u}, std::pair{3u, 1u}}) {
        auto layer = Layer(u"blip.wav", 100, 50, 1, lo, hi);
        auto& sound = static_cast<DS_WAV_Constructor&>(layer->Sound());
        for (int i = 0; i < 50; ++i) {
            const float t = sound.nextPlayTime + 0.01f;
            sound.Tick(t);
            EXPECT_GE(sound.nextPlayTime - t, 1.0f - 1e-4f);
            EXPECT_LE(sound.nextPlayTime - t, 3.0f + 1e-4f);
        }
    }
}

TEST_F(SoundLayerTest, TriggerPlaysOnceFromTheStart) {
    auto layer = Layer(u"blip.wav", 100, 50, 1, 100, 100);
    layer->Trigger();
    EXPECT_GT(test::Rms(test::Render(*device, 0.1)).left, 0.3);
    EXPECT_EQ(test::Rms(test::Render(*device, 0.1)).left, 0.0);
}

TEST_F(SoundLayerTest, BadSoundFilesLeaveTheLayerSilentWithOneDiagnostic) {
    const test::Bytes tone = test::MonoWav(0.2, kRate, 0.5);
    const test::Bytes data = test::SineS16(0.1, kRate, 0.5);
    Store(u"truncated.wav", test::Bytes(tone.begin(), tone.begin() + 30));
    Store(u"oversized.wav", test::WavBytes(test::FormatChunk(1, 1, kRate, 16), data, 1u << 30));
    Store(u"empty.wav", test::WavBytes(test::FormatChunk(1, 1, kRate, 16), {}, 0));
    Store(u"text.wav", {'h', 'e', 'l', 'l', 'o'});
    files[u"noblocks.wav"] = resources.RegisterBlocks({}, {});
    // A file that is there but cannot be used is decoded once for the document and said
    // once; a reference to no file is said for each layer that makes it.
    const struct {
        ds_string file;
        size_t lines;
    } cases[] = {{u"truncated.wav", 1}, {u"oversized.wav", 1}, {u"empty.wav", 1},
                 {u"text.wav", 1},      {u"noblocks.wav", 2},  {u"missing.wav", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.file));
        test::DiagnosticLog log;
        for (int mode : {0, 1}) {
            auto layer = Layer(c.file, 100, 50, mode);
            layer->SetActive(true);
            layer->Update(1.0f);
            layer->Trigger();
            EXPECT_EQ(static_cast<DS_WAV_Constructor&>(layer->Sound()).buffer, nullptr);
            EXPECT_EQ(Settled().left, 0.0);
        }
        EXPECT_EQ(log.lines.size(), c.lines);
    }
}

TEST_F(SoundLayerTest, LayersOfOneStoredSoundShareItsSamplesWithinTheDocumentBudget) {
    const uint64_t tone = uint64_t{kRate} * 2 * sizeof(float);  // 1 s, decoded to stereo floats
    const uint64_t blip = tone / 10;
    std::vector<std::unique_ptr<DS_Sound>> layers;
    for (unsigned pan : {50u, 0u, 50u, 0u, 50u, 0u, 50u}) layers.push_back(Layer(u"tone.wav", 100, pan));
    EXPECT_EQ(resources.DecodedSoundBytes(), tone);

    // Two layers on the same samples play on their own: a centred and a left one, in step.
    layers[0]->SetActive(true);
    layers[1]->SetActive(true);
    test::Levels got = Settled();
    EXPECT_NEAR(got.left, 2 * kFull, 2e-3);
    EXPECT_NEAR(got.right, kFull + kDown50, 2e-3);
    layers[0]->SetActive(false);
    got = Settled();
    EXPECT_NEAR(got.left, kFull, 1e-3);
    EXPECT_NEAR(got.right, kDown50, 1e-4);
    layers.clear();

    // A document whose sounds go over the budget: what fits plays, the rest is silent, said
    // once.
    DS_DocResManager other;
    other.SetSoundBudget(tone + blip - 1);
    scene.resources = &other;
    files[u"tone.wav"] = other.RegisterBlocks({FileBlock{0, u"", test::MonoWav(1.0, kRate, 0.5), u"tone.wav"}}, {});
    files[u"blip.wav"] = other.RegisterBlocks({FileBlock{0, u"", test::MonoWav(0.1, kRate, 0.5), u"blip.wav"}}, {});
    test::DiagnosticLog log;
    auto first = Layer(u"tone.wav");
    auto second = Layer(u"blip.wav");
    auto third = Layer(u"blip.wav");
    EXPECT_NE(static_cast<DS_WAV_Constructor&>(first->Sound()).buffer, nullptr);
    EXPECT_EQ(static_cast<DS_WAV_Constructor&>(second->Sound()).buffer, nullptr);
    EXPECT_EQ(static_cast<DS_WAV_Constructor&>(third->Sound()).buffer, nullptr);
    EXPECT_EQ(other.DecodedSoundBytes(), tone);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("MB decoded"), std::string::npos) << log.lines[0];
    scene.resources = &resources;
}

TEST_F(SoundLayerTest, WithoutSoundEveryLayerIsQuietlySilentAndRandomTimesStillAdvance) {
    auto silent = audio::CreateNullSoundDevice();
    scene.sound = silent.get();
    test::DiagnosticLog log;
    ds_srand(7);
    auto layer = Layer(u"tone.wav", 100, 50, 1, 1, 3);
    layer->SetActive(true);
    layer->Update(0.5f);
    // The random sequence is used as it would be with a card.
    const float expected = 0.5f + 1.0f + [] {
        ds_srand(7);
        return static_cast<float>(ds_rand()) / kRandMax;
    }() * 2.0f;
    EXPECT_FLOAT_EQ(static_cast<DS_WAV_Constructor&>(layer->Sound()).nextPlayTime, expected);
    EXPECT_TRUE(log.lines.empty());
}

}  // namespace
}  // namespace lumetra
