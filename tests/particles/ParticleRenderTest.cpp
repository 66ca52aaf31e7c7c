// Particle layers drawn headless through EGL on the software renderer, compared with
// reference images (tests/golden/particles/), with a fixed random seed.

#include <gtest/gtest.h>

#include <functional>

#include "GoldenImage.h"
#include "ImageCompare.h"
#include "particles/Atmosphere.h"
#include "particles/FishConstructor.h"
#include "particles/FlowConstructor.h"
#include "particles/StaticSprites.h"
#include "player/DocumentSource.h"
#include "support/HeadlessPlayer.h"
#include "support/SlideDocuments.h"

namespace lumetra {
namespace {

// One slide over a dark stored picture with the given layers.
std::vector<uint8_t> Document(std::vector<std::unique_ptr<DS_ABObj_Constructor>> layers) {
    return test::OneSlideDocument(test::Bmp(320, 180, 0x203040, 0x203040, 0x102018, 0x102018),
                                  std::move(layers));
}

void UseLibraryPicture(DS_ParticleSystemCtrl& layer, uint64_t number) {
    layer.source = 1;
    layer.picture.path = kResourceLibraryName;
    layer.picture.ident = number;
}

class ParticleRender : public test::HeadlessPlayerTest {
protected:
    void Play(std::span<const uint8_t> document) {
        HeadlessPlayerTest::Play(document, 320, 180, test::BuiltLibrary(), kPlacementStretch);
    }
};

TEST_F(ParticleRender, RainFallsOverThePicture) {
    auto rain = std::make_unique<DS_RainConstructor>();
    rain->count.value = 150;
    rain->size.value = 24;
    rain->transparency.SetValue(20);
    rain->colour.value = 0xFFE0C0;  // pale blue (red in the low byte)
    rain->pulseRate = 0.6f, rain->pulseMin = 0.3f;
    rain->flowSpeed = 300;
    UseLibraryPicture(*rain, 111);
    std::vector<std::unique_ptr<DS_ABObj_Constructor>> layers;
    layers.push_back(std::move(rain));
    Play(Document(std::move(layers)));
    EXPECT_TRUE(MatchesGolden("particles/rain-0.5s", PlayUntil(0.5f), 4, 0.5));
    // Later the drops have left at the bottom and come back at the top.
    EXPECT_TRUE(MatchesGolden("particles/rain-3s", PlayUntil(3.0f), 4, 0.5));
}

TEST_F(ParticleRender, AdditiveFlowInABandBouncingAtItsEdges) {
    auto flow = std::make_unique<DS_FlowConstructor>();
    flow->count.value = 40;
    flow->size.value = 16;
    flow->blend.value = 1;
    flow->flowSpeed = 80;
    flow->direction.value = 0;
    flow->driftAmplitude.SetValue(8);
    flow->driftRate.SetValue(8);
    flow->y0 = 0.4f, flow->y1 = 0.6f;
    flow->edges[DS_FlowConstructor::kTop].mode.value = DS_BoundControl::kBounce;
    flow->edges[DS_FlowConstructor::kBottom].mode.value = DS_BoundControl::kBounce;
    flow->colour.value = 0x40C0FF;  // amber
    UseLibraryPicture(*flow, 112);
    std::vector<std::unique_ptr<DS_ABObj_Constructor>> layers;
    layers.push_back(std::move(flow));
    Play(Document(std::move(layers)));
    EXPECT_TRUE(MatchesGolden("particles/flow-2s", PlayUntil(2.0f), 4, 0.5));
}

// Each layer kind alone over the dark picture (320 × 180), with its own library sprite, at a
// fixed time.
TEST_F(ParticleRender, EveryCreatureSwayingAndAtmosphereLayer) {
    using Layer = std::unique_ptr<DS_ParticleSystemCtrl>;
    const auto placed = [](auto layer, int x, int y, unsigned rotation) {
        layer->rectangle.extra1.value = x, layer->rectangle.extra2.value = y;
        layer->rotation.value = rotation;
        return layer;
    };
    struct Case {
        const char* golden;
        float seconds;
        uint64_t sprite;
        std::function<Layer()> make;
    } const cases[] = {
        {"fish-1.5s", 1.5f, 113, [] {
             auto fish = std::make_unique<DS_FishConstructor>();
             fish->count.value = 12, fish->size.value = 28;
             fish->maxSpeedX = 60, fish->maxSpeedY = 25;
             return Layer(std::move(fish));
         }},
        {"birds-1.5s", 1.5f, 114, [] {
             auto bird = std::make_unique<DS_BirdConstructor>();
             bird->count.value = 10, bird->size.value = 56;
             bird->y1 = 0.6f;
             return Layer(std::move(bird));
         }},
        {"ghosts-1s", 1.0f, 115, [] {
             auto ghost = std::make_unique<DS_GhostConstructor>();
             ghost->count.value = 6, ghost->size.value = 40;
             return Layer(std::move(ghost));
         }},
        {"static-object", 0.5f, 116, [&] {
             auto stat = placed(std::make_unique<DS_StatObjConstructor>(), 160, 90, 30);
             stat->size.value = 100;
             return Layer(std::move(stat));
         }},
        {"flower-1s", 1.0f, 116, [&] {
             auto flower = placed(std::make_unique<DS_FlowerConstructor>(), 110, 100, 0);
             flower->size.value = 120, flower->sway = 12;
             return Layer(std::move(flower));
         }},
        {"discharge-1s", 1.0f, 122, [&] {
             auto discharge = placed(std::make_unique<DS_DischargeConstructor>(), 160, 90, 90);
             discharge->size.value = 120, discharge->blend.value = 1;
             discharge->sheet = true, discharge->frames = 4, discharge->frameRate = 10;
             discharge->colour.value = 0xFFC080;  // pale blue
             return Layer(std::move(discharge));
         }},
        {"grass-1s", 1.0f, 117, [] {
             auto grass = std::make_unique<DS_GrassConstructor>();
             grass->count.value = 140, grass->size.value = 40, grass->sway = 10;
             grass->scaleMin = 0.6f;
             return Layer(std::move(grass));
         }},
        {"fog-1s", 1.0f, 118, [] {
             auto fog = std::make_unique<DS_FogConstructor>();
             fog->count.value = 8, fog->size.value = 160, fog->pulseRate = 0.5f;
             return Layer(std::move(fog));
         }},
        {"lightning-2.2s", 2.2f, 121, [] {
             auto lightning = std::make_unique<DS_LightingConstructor>();
             lightning->count.value = 20, lightning->size.value = 150;
             lightning->colour.value = 0xFFD0B0;
             return Layer(std::move(lightning));
         }},
        {"god-rays-1s", 1.0f, 119, [] {
             auto rays = std::make_unique<DS_GodRayConstructor>();
             rays->count.value = 5, rays->size.value = 40, rays->blend.value = 1;
             rays->pulseRate = 0.3f, rays->pulseMin = 0.3f;
             rays->colour.value = 0x90E0FF;  // warm
             return Layer(std::move(rays));
         }},
        {"sparkles-1s", 1.0f, 120, [] {
             auto sparkle = std::make_unique<DS_SparkleConstructor>();
             sparkle->count.value = 40, sparkle->size.value = 24, sparkle->blend.value = 1;
             sparkle->pulseRate = 1.0f;
             return Layer(std::move(sparkle));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        Layer layer = c.make();
        UseLibraryPicture(*layer, c.sprite);
        std::vector<std::unique_ptr<DS_ABObj_Constructor>> layers;
        layers.push_back(std::move(layer));
        Play(Document(std::move(layers)));
        EXPECT_TRUE(MatchesGolden(std::string("particles/") + c.golden, PlayUntil(c.seconds), 4, 0.5));
    }
}

TEST_F(ParticleRender, SeekingShowsTheDemoAsItsPlayWould) {
    // Straight to 17 s: the second slide with its rain, as playing every frame up to 17 s
    // shows it (the reference image); the drops fall elsewhere, the rest is the same.
    const auto reference = ReadPng(LUMETRA_SOURCE_DIR "/tests/golden/particles/demo-rain-slide.png", nullptr);
    ASSERT_TRUE(reference);
    Play(BuiltinDemo());
    player->Seek(17.0f, 1 / 30.0f);
    player->Render();
    const ImageDifference seeked = CompareImages(Screen(), *reference);
    // Two frames of the rain with the drops in other places differ by about 6 to 7 on the
    // mean; the first slide instead of the second differs by over 20.
    EXPECT_LT(seeked.mean, 10.0);
    // Without the seek the first slide shows.
    Play(BuiltinDemo());
    player->FrameMove(17.0f);
    player->Render();
    EXPECT_GT(CompareImages(Screen(), *reference).mean, 20.0);
}

TEST_F(ParticleRender, TheDemosSecondSlide) {
    Play(BuiltinDemo());
    // The first slide holds until 14 s, the second has faded in at 16 s.
    EXPECT_TRUE(MatchesGolden("particles/demo-rain-slide", PlayUntil(17.0f), 4, 0.5));
}

}  // namespace
}  // namespace lumetra
