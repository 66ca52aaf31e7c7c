// The player's sound on the loopback device: the sound layers of the slide being shown play,
// the others stay silent, a slide change switches them, and mute reaches them.

#include <gtest/gtest.h>

#include "lights/Light2D.h"
#include "platform/audio/AudioTestSupport.h"
#include "platform/render/RecordingDevice.h"
#include "player/ScenePlayer.h"
#include "sound/SoundCtrl.h"

namespace lumetra {
namespace {

constexpr uint32_t kRate = 48000;

// Two slides (fade-in 1, hold 2, fade-out 1), each with a looping tone: the first on the left,
// the second on the right.
std::vector<uint8_t> TwoSoundSlides() {
    SceneDocument doc;
    for (unsigned pan : {0u, 100u}) {
        auto slide = std::make_shared<DS_SlideContainer>();
        slide->hold.value = 2;
        slide->light = std::make_shared<DS_2D_Light>();
        auto sound = std::make_unique<DS_WAV_Constructor>();
        sound->soundFile.path = u"C:\\Sounds\\tone.wav";
        sound->soundFile.ident = 1;
        sound->pan.value = pan;
        slide->sounds.push_back(std::move(sound));
        doc.root->slides.push_back(slide);
    }
    doc.resources->storedFiles.push_back(
        {{u"C:\\Sounds\\tone.wav", 1}, {{0, u"", test::MonoWav(1.0, kRate, 0.5), u""}}});
    return WriteDocument(doc);
}

TEST(PlayerSound, TheShownSlidesLayersPlayAndMuteReachesThem) {
    auto sound = audio::OpenLoopbackSoundDevice(kRate);
    ASSERT_NE(sound, nullptr);
    RecordingDevice device(64, 48);
    ScenePlayer player(device, ResourceLibrary());
    player.UseSound(sound.get());
    player.Load(TwoSoundSlides());
    player.ApplySound(100, false);
    const auto levels = [&] {
        test::Render(*sound, 0.02);
        return test::Rms(test::Render(*sound, 0.2));
    };

    player.FrameMove(0);  // the first slide is shown: its loop, on the left
    test::Levels got = levels();
    EXPECT_GT(got.left, 0.1);
    EXPECT_LT(got.right, 0.01);

    player.FrameMove(4.5f);  // past fade-in, hold and fade-out: the second slide
    got = levels();
    EXPECT_LT(got.left, 0.01);
    EXPECT_GT(got.right, 0.1);

    player.ApplySound(100, true);
    got = levels();
    EXPECT_LT(got.left + got.right, 0.01);
}

}  // namespace
}  // namespace lumetra
