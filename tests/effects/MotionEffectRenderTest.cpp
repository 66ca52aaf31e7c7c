// The direction and centre effects, the fire and the flame light drawn headless through EGL
// on the software renderer, compared with reference images (tests/golden/effects/) at fixed
// times.

#include <gtest/gtest.h>

#include <functional>

#include "GoldenImage.h"
#include "ImageCompare.h"
#include "effects/CentralEffects.h"
#include "effects/DirectionEffects.h"
#include "effects/FireFX.h"
#include "lights/FlameLight.h"
#include "support/ExampleScenes.h"
#include "support/HeadlessPlayer.h"
#include "support/SlideDocuments.h"

namespace lumetra {
namespace {

using Layers = std::vector<std::unique_ptr<DS_ABObj_Constructor>>;

// One slide of library picture `picture` (1280 × 800) with `light` (the plain light when
// null) and `layers`.
std::vector<uint8_t> Document(Layers layers, std::shared_ptr<DS_2D_Light> light = nullptr,
                              uint64_t picture = 5) {
    // Builds a one-slide document and returns it serialised by WriteDocument, so each call gives
    // bytes that Play can load on its own.
    SceneDocument doc;
    DS_SlideContainer& slide = test::AddSlide(doc, {}, picture, std::move(layers), kResourceLibraryName);
    // A given light is pointed at the same library entry as the slide before it is moved in, so
    // the light and the slide show one picture; Document({}, flame, 124) makes both use entry 124.
    if (light) {
        light->picture.path = kResourceLibraryName;
        light->picture.ident = picture;
        slide.light = std::move(light);
    }
    // Every document this helper writes gets the border picture, stored before the whole document
    // is serialised.
    test::StoreBorderPicture(doc);
    return WriteDocument(doc);
}

// Wraps a single layer as a Layers list; the template lets a unique_ptr to any derived constructor
// convert to the base pointer the vector holds.
template <class T>
Layers One(std::unique_ptr<T> layer) {
    Layers layers;
    layers.push_back(std::move(layer));
    return layers;
}

// Corners run top-left, bottom-left, top-right, bottom-right, all at z 0; SetArea(fire, 240, 300,
// 1040, 800) puts corner2 at (240, 800) and corner3 at (1040, 300).
void SetArea(DS_FX_Constructor& fx, float left, float top, float right, float bottom) {
    fx.area.corner1.value = {left, top, 0};
    fx.area.corner2.value = {left, bottom, 0};
    fx.area.corner3.value = {right, top, 0};
    fx.area.corner4.value = {right, bottom, 0};
}

// Sets centreSet as well as the point; an unset centre falls back to the picture's middle, as the
// runtime tests show.
template <class T>
std::unique_ptr<T> Centred(float x, float y) {
    auto fx = std::make_unique<T>();
    fx->centre.value = {x, y, 0};
    fx->centreSet = true;
    return fx;
}

class MotionRender : public test::HeadlessPlayerTest {
protected:
    void Play(std::span<const uint8_t> document) {
        // 160 × 100 has the same 1.6 aspect as the 1280 × 800 default picture, so the stretch
        // placement fills the frame without distorting it.
        HeadlessPlayerTest::Play(document, 160, 100, test::BuiltLibrary(), kPlacementStretch);
    }
};

TEST_F(MotionRender, EachEffectOverThePicture) {
    struct Case {
        const char* golden;
        std::function<Layers()> layers;
    };
    // Each case builds its layers through a function, so every Play gets newly made layers whose
    // ownership moves into that document.
    const Case cases[] = {
        {"effects/move", [] {
             auto move = std::make_unique<DS_MoveFX>();
             move->amplitude.SetValue(400);  // 0.08 of the picture
             move->secondAmplitude.SetValue(0);
             move->angle.value = 90;
             return One(std::move(move));
         }},
        {"effects/expand", [] {
             // (800, 450) is off the picture's middle at (640, 400), so the golden image shows an
             // off-centre expansion.
             auto expand = Centred<DS_ExpandFX>(800, 450);
             expand->expand.SetValue(100);
             return One(std::move(expand));
         }},
        {"effects/radial-wave", [] {
             auto wave = Centred<DS_RadialWaveFX>(640, 400);
             wave->amplitude.SetValue(150);
             wave->direction.value = 1;
             return One(std::move(wave));
         }},
        {"effects/rotation", [] {
             auto rotation = Centred<DS_RotationFX>(640, 400);
             rotation->speed.SetValue(100);  // half a radian a second
             rotation->stretch.SetValue(1500);
             rotation->angle.value = 30;
             return One(std::move(rotation));
         }},
        {"effects/bend", [] {
             auto bend = Centred<DS_BendFX>(640, 150);
             bend->swing1.SetValue(150);
             bend->swing2.SetValue(100);
             bend->bend.SetValue(50);
             bend->speed.SetValue(50);
             SetArea(*bend, 160, 0, 1120, 560);
             return One(std::move(bend));
         }},
        {"effects/waterfall", [] {
             auto fall = std::make_unique<DS_WaterfallFX>();
             fall->angle.value = 270;  // falling down the picture
             fall->waveCount.value = 4;
             fall->waveAmplitude.SetValue(50);
             fall->threshold.SetValue(70);      // 0.3
             fall->translucency.SetValue(200);  // 0.8
             fall->noiseAmplitude.SetValue(300);
             // The noise comes from library entry 8, not from a path on disk.
             fall->noiseImage.path = kResourceLibraryName;
             fall->noiseImage.ident = 8;
             fall->colour.value = 0xFFE0C0;  // pale blue
             fall->speed.SetValue(20);
             SetArea(*fall, 100, 0, 600, 800);
             return One(std::move(fall));
         }},
    };
    // Each case plays its own document and is compared at 1 s; the golden name is streamed so a
    // failure names its case.
    for (const Case& c : cases) {
        Play(Document(c.layers()));
        EXPECT_TRUE(MatchesGolden(c.golden, PlayUntil(1.0f), 4, 0.5)) << c.golden;
    }
}

TEST_F(MotionRender, FireRisesAndFlickersBetweenTwoTimes) {
    auto fire = std::make_unique<DS_FireFX>();
    SetArea(*fire, 240, 300, 1040, 800);
    fire->textureScale.SetValue(50);
    fire->brightness.SetValue(30);
    Play(Document(One(std::move(fire))));
    // Both frames come from one playback half a second apart; the final check makes sure the fire
    // actually moved between them, beyond each frame matching its own golden.
    const Image early = PlayUntil(1.0f);
    EXPECT_TRUE(MatchesGolden("effects/fire-1s", early, 4, 0.5));
    const Image later = PlayUntil(1.5f);
    EXPECT_TRUE(MatchesGolden("effects/fire-1.5s", later, 4, 0.5));
    EXPECT_GT(CompareImages(early, later).mean, 0.3);
}

TEST_F(MotionRender, FlameLightWithAndWithoutItsShimmerAndWithBorders) {
    // Shimmer 1 and then 0, each as a separate document over picture 124, compared against
    // separate golden images.
    for (int shimmer : {1, 0}) {
        auto flame = std::make_shared<DS_FlameLight>();
        flame->shimmerOn.value = shimmer;
        flame->shimmer.strength.SetValue(400);  // strong enough to see at this size
        Play(Document({}, flame, 124));
        EXPECT_TRUE(MatchesGolden(shimmer ? "effects/flame-light-shimmer" : "effects/flame-light",
                                  PlayUntil(1.0f), 4, 0.5));
    }
    // Fitted on a taller surface: the borders above and below, drawn after the shimmer.
    auto flame = std::make_shared<DS_FlameLight>();
    flame->shimmer.strength.SetValue(400);
    // Calls the base Play directly to get a 160 × 140 surface and fit placement in place of this
    // fixture's 160 × 100 stretch.
    HeadlessPlayerTest::Play(Document({}, flame, 124), 160, 140, test::BuiltLibrary(), kPlacementFit);
    EXPECT_TRUE(MatchesGolden("effects/flame-light-borders", PlayUntil(1.0f), 4, 0.5));
}

TEST_F(MotionRender, BrokenInputsPlayWithoutFault) {
    // Every layer at extreme values, with missing pictures and a stored effect that is not
    // ours, over a flame light whose picture and shimmer effect are missing.
    SceneDocument doc;
    Layers layers;
    // Each layer type appears twice, once with every value at 0 and once at the largest unsigned;
    // the comma expressions set several fields on one line.
    for (unsigned v : {0u, 0xFFFFFFFFu}) {
        auto fall = std::make_unique<DS_WaterfallFX>();
        fall->waveCount.value = v, fall->waveAmplitude.SetValue(v), fall->scale.SetValue(v);
        fall->noiseAmplitude.SetValue(v), fall->noiseImage.path = u"C:\\gone.png";
        layers.push_back(std::move(fall));
        auto bend = std::make_unique<DS_BendFX>();
        bend->swing1.SetValue(v), bend->bend.SetValue(v), bend->speed.SetValue(v);
        // One bend corner is NaN and minus infinity while the rest stay at their defaults.
        bend->area.corner2.value = {NAN, -INFINITY, 0};
        layers.push_back(std::move(bend));
        auto rotation = std::make_unique<DS_RotationFX>();
        rotation->stretch.SetValue(v), rotation->effect.path = u"C:\\fx\\turn.fx";
        layers.push_back(std::move(rotation));
        auto fire = std::make_unique<DS_FireFX>();
        fire->textureScale.SetValue(v), fire->density.SetValue(v), fire->pattern.ident = 9999;
        // An area far beyond any surface, so the fire's grid runs on huge coordinates.
        SetArea(*fire, 0, 0, 1e30f, 1e30f);
        layers.push_back(std::move(fire));
    }
    // Registered under the very path the rotation layers name, so their effect lookup finds stored
    // data instead of nothing.
    doc.resources->storedFiles.push_back(
        {{u"C:\\fx\\turn.fx", 0}, {{0, u"", {'t', 'e', 'c', 'h', 'n', 'i', 'q', 'u', 'e'}, u""}}});
    auto flame = std::make_shared<DS_FlameLight>();
    flame->picture.path = u"C:\\missing.jpg";
    flame->flameHeight.value = 0xFFFFFFFFu;
    flame->shimmer.effect.ident = 9999;
    flame->shimmer.bumpScale.SetValue(0xFFFFFFFFu);
    // Uses picture 1 with no library name, unlike Document, and the flame keeps its own missing
    // picture path.
    DS_SlideContainer& slide = test::AddSlide(doc, {}, 1, std::move(layers));
    slide.light = flame;
    ::testing::internal::CaptureStderr();
    HeadlessPlayerTest::Play(WriteDocument(doc), 64, 40, test::BuiltLibrary(), kPlacementFit);
    const Image frame = PlayUntil(1.0f);
    ::testing::internal::GetCapturedStderr();
    // Only checks that a frame of the requested width came back; the test passes as long as
    // playing the broken document doesn't fault.
    EXPECT_EQ(frame.width, 64u);
}

TEST_F(MotionRender, TheExampleScene) {
    // The falling waves and the bend (the third slide, fully shown from 21 s) and the hearth
    // (the fifth, from 41 s).
    Play(test::ExampleDocument("moving-effects"));
    // Each check comes one second after its slide is fully shown, at 21 s and 41 s, in a single
    // playback that advances forward.
    EXPECT_TRUE(MatchesGolden("effects/example-waterfall", PlayUntil(22.0f), 4, 0.5));
    EXPECT_TRUE(MatchesGolden("effects/example-hearth", PlayUntil(42.0f), 4, 0.5));
}

}  // namespace
}  // namespace lumetra
