// Particle layers drawn headless through EGL on the software renderer, compared with
// reference images (tests/golden/particles/), with a fixed random seed.

#include <gtest/gtest.h>

#include "GoldenImage.h"
#include "ImageCompare.h"
#include "particles/FlowConstructor.h"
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
