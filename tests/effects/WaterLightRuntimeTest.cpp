// The underwater and lake lights on the recording device: the underwater light redraws its
// slide through its effect; the lake's bump matrix, haze, reflection shift and bump map.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "EffectSupport.h"
#include "lights/WaterLights.h"

namespace lumetra {
namespace {

class WaterLightRuntime : public test::EffectScene {};

TEST_F(WaterLightRuntime, UnderwaterLightRedrawsTheSceneCopyThroughItsEffect) {
    FakeUndervater underwater;
    Load(&underwater);
    ASSERT_NE(underwater.effect.EffectInstance(), nullptr);
    EXPECT_TRUE(underwater.UsesSceneCopy());
    underwater.Advance(0);
    underwater.Advance(0.5);
    underwater.BeginSceneCopy();
    underwater.DrawBackground(0);
    test.device.ClearCalls();
    underwater.DrawBorders();
    // The copy ended, the effect drew the picture quad, then the borders that show on this
    // surface (two; the others lie wholly off it and are skipped).
    EXPECT_EQ(test.device.Count("DrawPrimitive"), 3u);
    const auto& effect = *underwater.effect.EffectInstance();
    EXPECT_EQ(effect.GetCurrentTechnique(), "Main");
    EXPECT_NEAR(Value(effect, "time").at(0), 0.08f * 25 * 0.2f, 1e-5f);
    EXPECT_EQ(underwater.BackgroundTexture(), underwater.PictureQuad().texture);  // the picture again
}

TEST_F(WaterLightRuntime, UnderwaterLightWithoutAnEffectIsThePlainLight) {
    FakeUndervater underwater;
    underwater.effect.effect.ident = 9999;  // no such library effect, and not its own
    underwater.effect.effect.path = u"C:\\fx\\gone.fx";
    ::testing::internal::CaptureStderr();
    Load(&underwater);
    ::testing::internal::GetCapturedStderr();
    // Its own library effect stands in for the lost one.
    EXPECT_NE(underwater.effect.EffectInstance(), nullptr);

    SceneContext empty;  // no resources: no effect at all
    empty.device = &test.device;
    FakeUndervater bare;
    bare.SetScene(&empty);
    bare.CreateDeviceObjects();
    EXPECT_FALSE(bare.UsesSceneCopy());
}

TEST_F(WaterLightRuntime, LakeBumpMatrixTurnsWithTheWavePhase) {
    FakeLake2D lake;
    Load(&lake);
    lake.waveSpeed.SetValue(0);
    lake.Advance(0);
    lake.Advance(3);
    EXPECT_FLOAT_EQ(lake.BumpMatrix()[0], 0.04f);
    EXPECT_FLOAT_EQ(lake.BumpMatrix()[1], 0.0f);
    EXPECT_FLOAT_EQ(lake.BumpMatrix()[2], 0.0f);
    EXPECT_FLOAT_EQ(lake.BumpMatrix()[3], 0.04f);
    lake.waveSpeed.SetValue(50);  // speed 1.0
    lake.Advance(3.1);
    const float a = 0.45f;
    EXPECT_NEAR(lake.BumpMatrix()[0], 0.04f * std::cos(a), 1e-6f);
    EXPECT_NEAR(lake.BumpMatrix()[1], -0.04f * std::sin(a), 1e-6f);
    EXPECT_NEAR(lake.BumpMatrix()[2], 0.04f * std::sin(a), 1e-6f);
}

TEST_F(WaterLightRuntime, LakeHazeAndReflectionShiftStayInRange) {
    FakeLake2D lake;
    Load(&lake);  // picture 32 high
    struct Case {
        unsigned horizon, hazeAlpha, hazeFade;
        int shift;
        float strong, weak;
    };
    for (const Case& c : {Case{25, 31, 58, 7, 0.248f, 0.248f * 0.42f},  // the defaults
                          Case{100, 200, 150, 0, 1.0f, 0.0f},           // horizon 0, alpha 1.6
                          Case{0xFFFFFFFFu, 0, 0, 0, 0.0f, 0.0f}}) {    // horizon far below 0
        lake.horizon.SetValue(c.horizon);
        lake.hazeAlpha.SetValue(c.hazeAlpha);
        lake.hazeFade.SetValue(c.hazeFade);
        EXPECT_EQ(lake.ReflectionShift(), c.shift) << c.horizon;
        EXPECT_NEAR(lake.HazeAlphas().first, c.strong, 1e-5f);
        EXPECT_NEAR(lake.HazeAlphas().second, c.weak, 1e-5f);
        EXPECT_GT(lake.LakeFraction(), 0.0f);
        EXPECT_LT(lake.LakeFraction(), 1.0f);
    }
}

TEST(LakeBumpMap, SlopesBecomeSignedNormalsAndTheFarWaterIsCalm) {
    // A height that rises to the right (by 8 a column) on 16 × 16 pixels.
    const unsigned n = 16;
    std::vector<uint8_t> argb(n * n * 4);
    for (unsigned y = 0; y < n; ++y)
        for (unsigned x = 0; x < n; ++x)
            for (int k = 0; k < 3; ++k) argb[(y * n + x) * 4 + k] = static_cast<uint8_t>(64 + 8 * x);
    const auto map = LakeBumpMap(argb, n, n, 0.0f, 25.0f);
    ASSERT_EQ(map.size(), n * n * 2);
    const auto u = [&](unsigned x, unsigned y) { return static_cast<int8_t>(map[(y * n + x) * 2]); };
    const auto v = [&](unsigned x, unsigned y) { return static_cast<int8_t>(map[(y * n + x) * 2 + 1]); };
    EXPECT_LT(u(5, 8), -50);  // the normal leans against the slope
    EXPECT_EQ(v(5, 8), 0);
    // With the fade, the far rows (top) are flat grey and the near rows keep their slopes.
    const auto faded = LakeBumpMap(argb, n, n, 1.0f, 25.0f);
    EXPECT_LT(std::abs(static_cast<int8_t>(faded[(0 * n + 5) * 2])), std::abs(u(5, 8)) / 10);
    EXPECT_EQ(static_cast<int8_t>(faded[(15 * n + 5) * 2]), u(5, 15));
    // Too few pixels: a flat map, nothing read out of range.
    EXPECT_EQ(LakeBumpMap({1, 2, 3}, n, n, 0, 25), std::vector<uint8_t>(n * n * 2, 0));
}

TEST_F(WaterLightRuntime, LakeDrawsPictureReflectionPlaneAndHaze) {
    FakeLake2D lake;
    Load(&lake);
    lake.Advance(0);
    test.device.ClearCalls();
    lake.DrawBackground(0);
    // The reflection into its target, the picture, the lake plane, two haze quads.
    EXPECT_EQ(test.device.Count("DrawPrimitive"), 5u);
    test.device.ClearCalls();
    lake.DrawBackground(0);  // the reflection keeps
    EXPECT_EQ(test.device.Count("DrawPrimitive"), 4u);
}

}  // namespace
}  // namespace lumetra
