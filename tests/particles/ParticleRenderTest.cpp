// Particle layers drawn headless through EGL on the software renderer, compared with
// reference images (tests/golden/particles/), with a fixed random seed.

#include <gtest/gtest.h>

#include <filesystem>

#include "../scene/SceneTestSupport.h"
#include "GoldenImage.h"
#include "base/Random.h"
#include "particles/FlowConstructor.h"
#include "platform/headless/HeadlessDevice.h"
#include "player/DocumentSource.h"
#include "player/ScenePlayer.h"
#include "scene/LibraryNames.h"

namespace lumetra {
namespace {

Image Screen(Device& device) {
    auto image = ScreenImage(device);
    EXPECT_TRUE(image.has_value());
    return image.value_or(Image{});
}

ResourceLibrary Library() {
    return ResourceLibrary(std::filesystem::path(LUMETRA_BIN_DIR) / "common_res");
}

// One slide over a dark stored picture with the given layers.
std::vector<uint8_t> Document(std::vector<std::unique_ptr<DS_ABObj_Constructor>> layers) {
    SceneDocument doc;
    auto slide = std::make_shared<DS_SlideContainer>();
    slide->light = std::make_shared<DS_2D_Light>();
    slide->light->picture.path = u"C:\\Pictures\\night.bmp";
    slide->light->picture.ident = 1;
    slide->layers = std::move(layers);
    doc.root->slides.push_back(slide);
    doc.resources->storedImages.push_back(
        {{u"C:\\Pictures\\night.bmp", 1},
         {{0, u"", test::Bmp(320, 180, 0x203040, 0x203040, 0x102018, 0x102018),
           u"C:\\Pictures\\night.bmp"}}});
    doc.resources->storedImages.push_back(
        {{kResourceLibraryName, 6}, {{6, kResourceLibraryName, test::Bmp(2, 2, 0x404040), u""}}});
    return WriteDocument(doc);
}

void UseLibraryPicture(DS_ParticleSystemCtrl& layer, uint64_t number) {
    layer.source = 1;
    layer.picture.path = kResourceLibraryName;
    layer.picture.ident = number;
}

class ParticleRender : public ::testing::Test {
protected:
    void Play(std::span<const uint8_t> document, UINT width = 320, UINT height = 180) {
        device = CreateHeadlessDevice(width, height);
        ASSERT_NE(device, nullptr) << "no EGL/OpenGL 3.3 device";
        player = std::make_unique<ScenePlayer>(*device, Library());
        ds_srand(2024);
        player->Load(document);
        player->SetPicturePosition(kPlacementStretch);
    }
    // Plays at 30 frames a second up to t and returns the last frame.
    Image PlayUntil(float t) {
        for (; clock_ <= t + 1e-4f; clock_ += 1 / 30.0f) player->FrameMove(clock_);
        player->Render();
        return Screen(*device);
    }
    void TearDown() override {
        player.reset();
        device.reset();
    }
    std::unique_ptr<Device> device;
    std::unique_ptr<ScenePlayer> player;
    float clock_ = 0;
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

TEST_F(ParticleRender, TheDemosSecondSlide) {
    Play(BuiltinDemo());
    // The first slide holds until 14 s, the second has faded in at 16 s.
    EXPECT_TRUE(MatchesGolden("particles/demo-rain-slide", PlayUntil(17.0f), 4, 0.5));
}

}  // namespace
}  // namespace lumetra
