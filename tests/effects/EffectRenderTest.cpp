// The screen effects and the water lights drawn headless through EGL on the software
// renderer over the library's default picture, compared with reference images
// (tests/golden/effects/) at fixed times with a fixed seed.

#include <gtest/gtest.h>

#include <functional>

#include "GoldenImage.h"
#include "ImageCompare.h"
#include "effects/PictureEffects.h"
#include "effects/WaterEffects.h"
#include "lights/WaterLights.h"
#include "support/ExampleScenes.h"
#include "support/HeadlessPlayer.h"
#include "support/SlideDocuments.h"

namespace lumetra {
namespace {

using Layers = std::vector<std::unique_ptr<DS_ABObj_Constructor>>;

constexpr const char16_t* kMaskGuid = u"{0C0FFEE0-1234-4321-ABCD-00DD010662DA}";

// A 64 × 64 A8 mask painted over its left half.
std::vector<uint8_t> LeftHalfMask() {
    std::vector<uint8_t> dds(128 + 64 * 64, 0);
    const auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) dds[at + size_t(i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    dds[0] = 'D', dds[1] = 'D', dds[2] = 'S', dds[3] = ' ';
    put(4, 124);
    put(8, 0x100F);  // caps, height, width, pixel format, pitch
    put(12, 64);
    put(16, 64);
    put(20, 64);
    put(76, 32);
    put(80, 0x4);  // a four-character code: Direct3D's format number
    put(84, 28);   // A8
    for (size_t y = 0; y < 64; ++y)
        for (size_t x = 0; x < 32; ++x) dds[128 + y * 64 + x] = 255;
    return dds;
}

// One slide of library picture 5 with `light` (the plain light when null) and `layers`.
std::vector<uint8_t> Document(Layers layers, std::shared_ptr<DS_2D_Light> light = nullptr,
                              bool withMask = false) {
    SceneDocument doc;
    DS_SlideContainer& slide = test::AddSlide(doc, {}, 5, std::move(layers), kResourceLibraryName);
    if (light) {
        light->picture.path = kResourceLibraryName;
        light->picture.ident = 5;
        slide.light = std::move(light);
    }
    if (withMask) doc.resources->storedMasks.push_back({kMaskGuid, u"left", true, {LeftHalfMask(), u""}});
    test::StoreBorderPicture(doc);
    return WriteDocument(doc);
}

template <class T>
Layers One(std::unique_ptr<T> layer) {
    Layers layers;
    layers.push_back(std::move(layer));
    return layers;
}

class EffectRender : public test::HeadlessPlayerTest {
protected:
    void Play(std::span<const uint8_t> document) {
        HeadlessPlayerTest::Play(document, 160, 100, test::BuiltLibrary(), kPlacementStretch);
    }
};

TEST_F(EffectRender, EachEffectOverThePicture) {
    struct Case {
        const char* golden;
        std::function<Layers()> layers;
    };
    const Case cases[] = {
        {"effects/background-copy", [] {
             auto copy = std::make_unique<DS_BackgroundCopy>();
             copy->source.left.value = 400;  // the copy starts 400 pixels in
             return One(std::move(copy));
         }},
        {"effects/light-pulse", [] {
             auto light = std::make_unique<DS_LightFX>();
             light->multiplier.SetValue(100);
             return One(std::move(light));
         }},
        {"effects/waves", [] {
             auto waves = std::make_unique<DS_WavesFX>();
             waves->amplitude.SetValue(150);
             waves->angle.value = 30;
             return One(std::move(waves));
         }},
        {"effects/pattern", [] {
             auto pattern = std::make_unique<DS_PatternBrush>();
             pattern->pattern.path = kResourceLibraryName;
             pattern->pattern.ident = 112;  // a glint with alpha
             pattern->patternScale.SetValue(400);
             pattern->angle.value = 20;
             return One(std::move(pattern));
         }},
        {"effects/water", [] {
             auto water = std::make_unique<DS_WaterFX>();
             water->shadows.SetValue(60);
             water->colour.value = 0xFFE0C0;  // pale blue
             return One(std::move(water));
         }},
    };
    for (const Case& c : cases) {
        Play(Document(c.layers()));
        EXPECT_TRUE(MatchesGolden(c.golden, PlayUntil(1.0f), 4, 0.5)) << c.golden;
    }
}

TEST_F(EffectRender, MaskedEffectsInMainAndMainFX) {
    // The waves only in the mask's left half, laid over the picture ("Main"); the water
    // redrawing the scene copy, masked the same way ("MainFX").
    auto waves = std::make_unique<DS_WavesFX>();
    waves->amplitude.SetValue(200);
    waves->mask.guid = kMaskGuid;
    Play(Document(One(std::move(waves)), nullptr, true));
    EXPECT_TRUE(MatchesGolden("effects/waves-masked", PlayUntil(1.0f), 4, 0.5));

    auto water = std::make_unique<DS_WaterFX>();
    water->usesBackground.value = 1;
    water->colour.value = 0x80FFFF;  // yellow
    water->mask.guid = kMaskGuid;
    Play(Document(One(std::move(water)), nullptr, true));
    EXPECT_TRUE(MatchesGolden("effects/water-masked-mainfx", PlayUntil(1.0f), 4, 0.5));
}

TEST_F(EffectRender, SpeedZeroFreezesAnEffect) {
    const auto frames = [&](unsigned speed) {
        auto waves = std::make_unique<DS_WavesFX>();
        waves->amplitude.SetValue(200);
        waves->speed.SetValue(speed);
        Play(Document(One(std::move(waves))));
        const Image early = PlayUntil(0.5f);
        return CompareImages(early, PlayUntil(2.0f));
    };
    EXPECT_EQ(frames(0).max, 0);
    EXPECT_GT(frames(25).mean, 0.5);
}

TEST_F(EffectRender, UnderwaterLightWobblesTheWholeSlide) {
    auto underwater = std::make_shared<FakeUndervater>();
    underwater->effect.amplitude.SetValue(200);
    Play(Document({}, underwater));
    EXPECT_TRUE(MatchesGolden("effects/underwater-light", PlayUntil(1.0f), 4, 0.5));
}

TEST_F(EffectRender, LakeLightsBumpMapMoves) {
    Play(Document({}, std::make_shared<FakeLake2D>()));
    const Image first = PlayUntil(0.5f);
    EXPECT_TRUE(MatchesGolden("effects/lake-0.5s", first, 4, 0.5));
    const Image later = PlayUntil(1.5f);
    EXPECT_TRUE(MatchesGolden("effects/lake-1.5s", later, 4, 0.5));
    EXPECT_GT(CompareImages(first, later).mean, 0.3);
}

TEST_F(EffectRender, BrokenInputsPlayWithoutFault) {
    // Every layer at extreme values, a stored effect that is Direct3D code, a mask GUID that
    // names nothing and pattern and bump pictures that are missing, over each water light on
    // a missing picture: the frames come out, the picture's place black or the effects'.
    for (int lightKind = 0; lightKind < 2; ++lightKind) {
        SceneDocument doc;
        Layers layers;
        for (unsigned v : {0u, 0xFFFFFFFFu}) {
            auto water = std::make_unique<DS_WaterFX>();
            water->depth.SetValue(v), water->scale.SetValue(v), water->speed.SetValue(v);
            water->bumpImage.ident = 9999;
            water->usesBackground.value = 1;
            layers.push_back(std::move(water));
            auto pattern = std::make_unique<DS_PatternBrush>();
            pattern->pattern.path = u"C:\\gone.png";
            pattern->patternScale.SetValue(v);
            layers.push_back(std::move(pattern));
            auto waves = std::make_unique<DS_WavesFX>();
            waves->amplitude.SetValue(v), waves->scale.SetValue(v), waves->speed.SetValue(v);
            waves->effect.path = u"C:\\fx\\waves.fx";
            waves->mask.guid = u"not a guid";
            layers.push_back(std::move(waves));
        }
        doc.resources->storedFiles.push_back(
            {{u"C:\\fx\\waves.fx", 0}, {{0, u"", {'t', 'e', 'c', 'h', 'n', 'i', 'q', 'u', 'e'}, u""}}});
        std::shared_ptr<DS_2D_Light> light;
        if (lightKind == 0) {
            auto lake = std::make_shared<FakeLake2D>();
            lake->horizon.SetValue(0xFFFFFFFFu);
            lake->waveHeight.value = 0xFFFFFFFFu;
            light = lake;
        } else {
            auto underwater = std::make_shared<FakeUndervater>();
            underwater->effect.frequency.SetValue(0);
            underwater->effect.scale.SetValue(0);
            light = underwater;
        }
        light->picture.path = u"C:\\missing.jpg";
        DS_SlideContainer& slide = test::AddSlide(doc, {}, 1, std::move(layers));
        slide.light = light;
        ::testing::internal::CaptureStderr();
        HeadlessPlayerTest::Play(WriteDocument(doc), 64, 40, test::BuiltLibrary(), kPlacementFit);
        const Image frame = PlayUntil(1.0f);
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(frame.width, 64u);
    }
}

TEST_F(EffectRender, TheExampleScene) {
    // Every effect layer over the lake light on the first slide, the underwater light on the
    // second (fully shown from 10 s).
    Play(test::ExampleDocument("screen-effects"));
    EXPECT_TRUE(MatchesGolden("effects/example-lake", PlayUntil(2.0f), 4, 0.5));
    EXPECT_TRUE(MatchesGolden("effects/example-underwater", PlayUntil(12.0f), 4, 0.5));
}

}  // namespace
}  // namespace lumetra
