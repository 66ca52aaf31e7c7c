// The 3D object layers drawn headless through EGL on the software renderer over a dark
// picture, with the library's meshes and pictures, a fixed random seed and a fixed local
// time, compared with reference images (tests/golden/objects3d/).

#include <gtest/gtest.h>

#include "GoldenImage.h"
#include "ImageCompare.h"
#include "objects3d/ButterflyConstructor.h"
#include "objects3d/ClockConstructor.h"
#include "objects3d/ClockHands.h"
#include "objects3d/MeshArrayConstructor.h"
#include "support/ExampleScenes.h"
#include "support/HeadlessPlayer.h"
#include "support/SlideDocuments.h"

namespace lumetra {
namespace {

std::vector<uint8_t> Document(std::unique_ptr<DS_ABObj_Constructor> layer) {
    std::vector<std::unique_ptr<DS_ABObj_Constructor>> layers;
    layers.push_back(std::move(layer));
    return test::OneSlideDocument(test::Bmp(320, 180, 0x203040, 0x203040, 0x102018, 0x102018),
                                  std::move(layers));
}

class Object3DRender : public test::HeadlessPlayerTest {
protected:
    Object3DRender() {
        previous_ = SetLocalTimeSource([](std::tm& out) {
            out = std::tm{};
            out.tm_hour = 10, out.tm_min = 10, out.tm_sec = 30;
            return true;
        });
    }
    ~Object3DRender() override { SetLocalTimeSource(std::move(previous_)); }

    void Play(std::span<const uint8_t> document) {
        HeadlessPlayerTest::Play(document, 320, 180, test::BuiltLibrary(), kPlacementStretch);
    }

private:
    LocalTimeSource previous_;
};

TEST_F(Object3DRender, ButterfliesFlapAcrossThePicture) {
    auto butterflies = std::make_unique<DS_ButterflyConstructor>();
    butterflies->count.value = 4;
    butterflies->size.value = 110;
    butterflies->picture.path = kResourceLibraryName, butterflies->picture.ident = 135;
    butterflies->y0 = 0.2f, butterflies->y1 = 0.8f;
    Play(Document(std::move(butterflies)));
    EXPECT_TRUE(MatchesGolden("objects3d/butterflies-1s", PlayUntil(1.0f), 4, 0.5));
}

TEST_F(Object3DRender, TheClockShowsTheLocalTime) {
    auto clock = std::make_unique<DS_ClockConstructor>();
    clock->size.value = 160;
    clock->rectangle.extra1.value = 160, clock->rectangle.extra2.value = 90;
    Play(Document(std::move(clock)));
    EXPECT_TRUE(MatchesGolden("objects3d/clock-10-10-30", PlayUntil(0.5f), 4, 0.5));
}

TEST_F(Object3DRender, LeavesTumbleDownTheStream) {
    auto leaves = std::make_unique<DS_3D_in_2D_array_Constructor>();
    leaves->count.value = 24;
    leaves->meshFile = "common_res.dll\\136";
    leaves->textureFile = "common_res.dll\\137";
    leaves->stream.size.value = 28;
    leaves->stream.drift.value = 40;
    leaves->stream.changeRate.value = 20;
    leaves->SetDirection(290);
    Play(Document(std::move(leaves)));
    EXPECT_TRUE(MatchesGolden("objects3d/leaves-1.5s", PlayUntil(1.5f), 4, 0.5));
}

TEST_F(Object3DRender, TheExampleScene) {
    // The butterflies over the meadow (the first slide), the clock (the second, fully shown
    // from 11 s) and the leaves (the third, from 21 s).
    Play(test::ExampleDocument("objects3d"));
    EXPECT_TRUE(MatchesGolden("objects3d/example-butterflies", PlayUntil(2.0f), 4, 0.5));
    EXPECT_TRUE(MatchesGolden("objects3d/example-clock", PlayUntil(12.0f), 4, 0.5));
    EXPECT_TRUE(MatchesGolden("objects3d/example-leaves", PlayUntil(23.0f), 4, 0.5));
}

}  // namespace
}  // namespace lumetra
