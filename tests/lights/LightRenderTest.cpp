// The lights drawn headless through EGL on the software renderer over the library's default
// picture, with a fixed random seed, compared with reference images (tests/golden/lights/).

#include <gtest/gtest.h>


#include "GoldenImage.h"
#include "ImageCompare.h"
#include "lights/GlassBallLight.h"
#include "lights/MatrixCodeLight.h"
#include "lights/WaterRingLight.h"
#include "support/ExampleScenes.h"
#include "support/HeadlessPlayer.h"
#include "support/SlideDocuments.h"

namespace lumetra {
namespace {

// One slide whose light (showing the library's default picture) is `light`.
std::vector<uint8_t> LightDocument(std::shared_ptr<DS_2D_Light> light) {
    SceneDocument doc;
    auto slide = std::make_shared<DS_SlideContainer>();
    slide->light = std::move(light);
    doc.root->slides.push_back(slide);
    test::StoreBorderPicture(doc);
    return WriteDocument(doc);
}

class LightRender : public test::HeadlessPlayerTest {
protected:
    void Play(std::shared_ptr<DS_2D_Light> light, UINT width, UINT height) {
        HeadlessPlayerTest::Play(LightDocument(std::move(light)), width, height,
                                 test::BuiltLibrary(), kPlacementStretch);
    }
    // Moves and draws every frame at 30 frames a second up to t; the last frame.
    Image EveryFrameUntil(float t) {
        Image last;
        for (; clock_ <= t + 1e-4f; clock_ += 1 / 30.0f) last = Frame(clock_);
        return last;
    }
};

TEST_F(LightRender, WaterRingsSpreadOverThePicture) {
    auto light = std::make_shared<DS_WaterRingLight>();
    light->dropRate.SetValue(90);  // a drop every 0.67 s
    light->dropStrength.SetValue(100);
    light->refractionDepth.SetValue(100);
    Play(light, 320, 200);
    const Image early = EveryFrameUntil(0.7f);
    const Image later = EveryFrameUntil(1.6f);
    EXPECT_TRUE(MatchesGolden("lights/water-rings-0.7s", early, 6, 1.0));
    EXPECT_TRUE(MatchesGolden("lights/water-rings-1.6s", later, 6, 1.0));
    // The rings have moved on between the two frames: bright highlights moved, and a little
    // everywhere the picture is refracted.
    const ImageDifference moved = CompareImages(later, early);
    EXPECT_GT(moved.max, 40);
    EXPECT_GT(moved.mean, 0.15);
}

TEST_F(LightRender, WaterInSceneModeRefractsTheSlide) {
    auto light = std::make_shared<DS_WaterRingLight>();
    light->sceneMode.SetValue(1);
    light->dropRate.SetValue(90);
    light->dropStrength.SetValue(100);
    light->refractionDepth.SetValue(100);
    Play(light, 320, 200);
    EXPECT_TRUE(MatchesGolden("lights/water-scene-1s", EveryFrameUntil(1.0f), 6, 1.0));
}

TEST_F(LightRender, CodeRainGlyphsReadableAt1280x720) {
    auto light = std::make_shared<DS_MatrixCodeLight>();
    light->glyphColour.value = 0x40FF40;  // green (red in the low byte)
    light->glowColour.value = 0xE0FFE0;
    light->speed.SetValue(60);
    Play(light, 1280, 720);
    EXPECT_TRUE(MatchesGolden("lights/code-rain-2s", EveryFrameUntil(2.0f), 6, 1.0));
}

TEST_F(LightRender, CodeRainOverBlackTakesThePicturesBrightness) {
    auto light = std::make_shared<DS_MatrixCodeLight>();
    light->glyphColour.value = 0x40FF40;
    light->glowColour.value = 0xE0FFE0;
    light->backgroundMode.SetValue(DS_MatrixCodeLight::kBlackByBrightness);
    light->speed.SetValue(90);
    light->cellSize.SetValue(8);
    Play(light, 320, 200);
    EXPECT_TRUE(MatchesGolden("lights/code-rain-black-2s", EveryFrameUntil(2.0f), 6, 1.0));
}

TEST_F(LightRender, GlassBallOverThePicture) {
    DS_GlassBallLight::ResetMotion();
    auto light = std::make_shared<DS_GlassBallLight>();
    light->size.SetValue(70);
    light->shadowOn.SetValue(1);
    light->colour1.value = 0x402010;  // dark blue at the top (red in the low byte)
    light->colour2.value = 0x604080;
    Play(light, 320, 200);
    EXPECT_TRUE(MatchesGolden("lights/glass-ball-wobble-3s", EveryFrameUntil(3.0f), 6, 1.0));
    DS_GlassBallLight::ResetMotion();
}

TEST_F(LightRender, GlassBallRollsOverItsBackdropPicture) {
    DS_GlassBallLight::ResetMotion();
    auto light = std::make_shared<DS_GlassBallLight>();
    light->motionMode.SetValue(DS_GlassBallLight::kScrollOneWay);
    light->motionSpeed.SetValue(400);  // speed 9: a third of the width in 1.2 s
    light->backdropMode.SetValue(1);
    light->highlight2On.SetValue(0);
    light->size.SetValue(60);
    light->ballPosition.SetValue(tagPOINT{-200, 0});
    Play(light, 320, 200);
    EXPECT_TRUE(MatchesGolden("lights/glass-ball-roll-1.2s", EveryFrameUntil(1.2f), 6, 1.0));
    DS_GlassBallLight::ResetMotion();
}

// The example documents of the lights (scenes/examples/), compiled from their JSON form and
// played as a user would play them.
TEST_F(LightRender, ExampleDocuments) {
    for (const char* name : {"water-rings", "code-rain", "glass-ball"}) {
        SCOPED_TRACE(name);
        DS_GlassBallLight::ResetMotion();
        HeadlessPlayerTest::Play(test::ExampleDocument(name), 320, 200, test::BuiltLibrary());
        EXPECT_TRUE(player->Scene().classesNotDrawn.empty());
        EXPECT_TRUE(MatchesGolden(std::string("lights/example-") + name, EveryFrameUntil(1.5f), 6, 1.0));
    }
    DS_GlassBallLight::ResetMotion();
}

}  // namespace
}  // namespace lumetra
