// The glass ball light: the lens and mask texels worked by hand, the shared motion and its
// wobble, the backdrop placement, and extreme stored values on the recording device.

#include <gtest/gtest.h>

#include <cmath>

#include "lights/GlassBallLight.h"
#include "support/TestScene.h"

namespace lumetra {
namespace {

TEST(GlassBallLight, LensAndMaskTexels) {
    // The centre is flat; the last column and row slope to themselves.
    EXPECT_EQ(DS_GlassBallLight::LensTexel(128, 128).first,
              int16_t(std::atan(128 - std::sqrt(16383.0)) * 16297.466));
    // (200, 128): heights √11200 and √11055, slope atan(0.6872) × 16297.466 = 9811.
    const auto [du, dv] = DS_GlassBallLight::LensTexel(200, 128);
    EXPECT_NEAR(du, 9811, 2);
    EXPECT_EQ(dv, int16_t(std::atan(std::sqrt(11200.0) - std::sqrt(11199.0)) * 16297.466));
    EXPECT_EQ(DS_GlassBallLight::LensTexel(0, 0), (std::pair<int16_t, int16_t>{0, 0}));  // outside
    EXPECT_EQ(DS_GlassBallLight::LensTexel(255, 100).first, 0);
    EXPECT_EQ(DS_GlassBallLight::OutsideMask(512, 512), 0);
    EXPECT_EQ(DS_GlassBallLight::OutsideMask(512 + 508, 512), 0);  // on the radius: inside
    EXPECT_EQ(DS_GlassBallLight::OutsideMask(512 + 509, 512), 255);
    EXPECT_EQ(DS_GlassBallLight::OutsideMask(0, 0), 255);
    // Size 100 spans the surface's height (the disc, 508 of 512, a little less).
    EXPECT_NEAR(DS_GlassBallLight::BallRadius(100, 720) * 508 / 512, 368, 2);
    EXPECT_TRUE(std::isfinite(DS_GlassBallLight::BallRadius(4000000000u, 720)));
}

TEST(GlassBallLight, MotionModes) {
    DS_GlassBallLight light;
    // Wobble at speed 1: from 1 down to −1 in 16 s and back in 32 s.
    DS_GlassBallLight::ResetMotion();
    const std::pair<double, float> wobble[] = {{0, 1}, {8, 0}, {16, -1}, {24, 0}, {32, 1}};
    for (auto [t, expected] : wobble) {
        light.Advance(t);
        EXPECT_NEAR(light.Wobble(), expected, 1e-4) << t;
    }
    // Still: no wobble and the phase stays.
    light.motionMode.value = DS_GlassBallLight::kStill;
    const float phase = DS_GlassBallLight::MotionPhase();
    light.Advance(40);
    EXPECT_EQ(light.Wobble(), 0.0f);
    EXPECT_EQ(DS_GlassBallLight::MotionPhase(), phase);
    // Scrolling: a quarter of the width after 8 s one way, three quarters the other way.
    for (auto [mode, fraction] : {std::pair{DS_GlassBallLight::kScrollOtherWay, 0.25f},
                                  {DS_GlassBallLight::kScrollOneWay, 0.75f}}) {
        DS_GlassBallLight::ResetMotion();
        light.motionMode.value = mode;
        light.Advance(100);
        light.Advance(108);
        EXPECT_NEAR(light.ScrollFraction(), fraction, 1e-4);
        EXPECT_EQ(light.Wobble(), 0.0f);
    }
    // A huge speed keeps the phase within its period.
    DS_GlassBallLight::ResetMotion();
    light.motionSpeed.SetValue(4000000000u);
    light.Advance(0);
    light.Advance(1e6);
    EXPECT_GE(DS_GlassBallLight::MotionPhase(), 0.0f);
    EXPECT_LT(DS_GlassBallLight::MotionPhase(), 2.0f);
    DS_GlassBallLight::ResetMotion();
}

TEST(GlassBallLight, BackdropPlacementAndEffectOff) {
    DS_GlassBallLight light;
    light.SetPlacementMode(kPlacementFit);
    EXPECT_EQ(light.BackdropPlacement(), kPlacementFill);  // the tint fills, whatever is asked
    light.backdropMode.value = 1;
    light.SetPlacementMode(kPlacementFit);
    EXPECT_EQ(light.BackdropPlacement(), kPlacementFit);
    light.SetPlacementMode(kPlacementStretch);
    EXPECT_EQ(light.BackdropPlacement(), kPlacementFill);
    EXPECT_TRUE(light.UsesSceneCopy());
    light.effectOff.value = 1;
    EXPECT_FALSE(light.UsesSceneCopy());
}

TEST(GlassBallLight, ExtremeStoredValuesPlayOnTheRecordingDevice) {
    test::TestScene scene;
    DS_GlassBallLight light;
    light.size.value = light.bulge.value = 4000000000u;
    light.ballPosition.value = {INT32_MIN, INT32_MAX};
    light.motionSpeed.SetValue(4000000000u);
    light.motionMode.value = DS_GlassBallLight::kScrollOneWay;
    light.backdropMode.value = 1;  // its picture missing: the tint instead
    light.SetScene(&scene.scene);
    light.CreateDeviceObjects();  // no resources: no pictures
    light.ResetDeviceObjects();
    light.SetScreenSize(320, 180);
    RecordingDevice& device = scene.device;
    for (int frame = 0; frame < 30; ++frame) {
        device.BeginScene();
        light.Advance(frame / 30.0);
        light.BeginSceneCopy();
        light.DrawBackground(0);
        light.DrawBorders();
        device.EndScene();
    }
    // The ball, the lens and the scene each frame, the copy closed again.
    EXPECT_GE(device.Count("DrawPrimitive"), 30u * 3);
    EXPECT_EQ(device.GetRenderTarget(0), device.GetBackBuffer());
    DS_GlassBallLight::ResetMotion();
}

}  // namespace
}  // namespace lumetra
