// What the direction and centre effects, the fire and the flame light feed their library
// effects and draw, on the recording device over the 40 × 32 stored picture.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "EffectSupport.h"
#include "StoredBytes.h"
#include "effects/CentralEffects.h"
#include "effects/DirectionEffects.h"
#include "effects/FireFX.h"
#include "base/FractalNoise.h"
#include "lights/FlameLight.h"
#include "scene/LibraryNames.h"

namespace lumetra {
namespace {

using ::testing::FloatNear;
using ::testing::Pointwise;

constexpr float kPi = std::numbers::pi_v<float>;

class MotionRuntime : public test::EffectScene {
protected:
    // Steps the brush's clock in 0.1 s steps up to `seconds`.
    static void RunTo(DS_BrushObj& brush, double seconds) {
        for (double t = 0; t <= seconds + 1e-9; t += 0.1) brush.Update(t);
    }
};

auto Near(std::vector<float> expected, float tolerance = 1e-4f) {
    return Pointwise(FloatNear(tolerance), expected);
}

TEST_F(MotionRuntime, MoveSwaysAlongItsDirectionBetweenTheTwoAmplitudes) {
    Load();
    struct Case {
        unsigned second;   // the second amplitude's value (the first is 50: 0.01)
        float phase;       // sin φ: +1 or −1
        std::vector<float> fed;
    };
    // Angle 90: the direction is (0, −1). Equal amplitudes sway symmetrically; a second of 0
    // sways between 0 and the first.
    for (const Case& c : {Case{50, kPi / 2, {0, 0.01f}}, Case{50, 3 * kPi / 2, {0, -0.01f}},
                          Case{0, kPi / 2, {0, 0.01f}}, Case{0, 3 * kPi / 2, {0, 0}}}) {
        DS_MoveFX move;
        move.angle.value = 90;
        move.speed.SetValue(50);  // 1.0: the phase is the time
        move.secondAmplitude.SetValue(c.second);
        DS_BrushObj& brush = Make(move);
        RunTo(brush, c.phase);
        brush.Update(c.phase);
        brush.Draw(*light);
        EXPECT_THAT(Value(brush, "Direction"), Near(c.fed, 2e-4f)) << c.second << " " << c.phase;
    }
    // Mode 1 follows the fractal noise at 50 φ.
    DS_MoveFX noisy;
    noisy.mode.value = 1;
    noisy.speed.SetValue(50);
    DS_BrushObj& brush = Make(noisy);
    RunTo(brush, 1.0);
    brush.Draw(*light);
    const float c = FractalNoise(50.0f * static_cast<float>(brush.Fx().speed.phase), 75, 0.5f, 1);
    EXPECT_THAT(Value(brush, "Direction"), Near({-0.01f * c, 0}));
}

TEST_F(MotionRuntime, ExpandSwingsOnATriangleOrASineAboutTheCentre) {
    Load();
    const auto fedAt = [&](int mode, float phase, unsigned contract) {
        DS_ExpandFX expand;  // b = 0.25
        expand.mode.value = mode;
        expand.contract.SetValue(contract);
        expand.speed.SetValue(50);  // 1.0
        DS_BrushObj& brush = Make(expand);
        RunTo(brush, phase);
        brush.Update(phase);
        brush.Draw(*light);
        return Value(brush, "amplitude");
    };
    // Triangle between d − m = −c and d + m = b; a quarter turn in is its middle, d.
    EXPECT_THAT(fedAt(0, 0, 0), Near({0, 0}));
    EXPECT_THAT(fedAt(0, kPi, 0), Near({0.25f, 0}));
    EXPECT_THAT(fedAt(0, 0, 20), Near({0, 0.1f}));  // contracting: the depth goes second
    EXPECT_THAT(fedAt(1, kPi / 2, 0), Near({0.25f, 0}));
    EXPECT_THAT(fedAt(1, 3 * kPi / 2, 20), Near({0, 0.1f}));
}

TEST_F(MotionRuntime, ACentreNeverSetTakesThePicturesMiddleAndAStoredOneHolds) {
    Load();
    DS_ExpandFX fresh;
    DS_BrushObj& middle = Make(fresh);
    middle.Draw(*light);
    EXPECT_THAT(Value(middle, "center"), Near({0.5f, 0.5f}));

    DS_RadialWaveFX stored;
    stored.centre.value = {10, 8, 0};
    stored.centreSet = true;  // as after reading a record
    DS_BrushObj& quarter = Make(stored);
    quarter.Draw(*light);
    EXPECT_THAT(Value(quarter, "center"), Near({0.25f, 0.25f}));

    DS_RotationFX broken;
    broken.centre.value = {NAN, INFINITY, 0};
    broken.centreSet = true;
    DS_BrushObj& fallback = Make(broken);
    fallback.Draw(*light);
    EXPECT_THAT(Value(fallback, "offset"), Near({-0.5f, -0.5f}));
}

TEST_F(MotionRuntime, ACentreReadFromARecordHoldsEvenAtTheOrigin) {
    Load();
    DS_RadialWaveFX written;
    written.centre.value = {0, 0, 0};
    size_t left = 1;
    auto read = test::ReadLayer(test::Saved(written), left);
    auto* wave = dynamic_cast<DS_RadialWaveFX*>(read.get());
    ASSERT_NE(wave, nullptr);
    EXPECT_TRUE(wave->centreSet);
    DS_BrushObj& brush = Make(*wave);
    brush.Draw(*light);
    EXPECT_THAT(Value(brush, "center"), Near({0, 0}));
}

TEST_F(MotionRuntime, RadialWaveRunsOutwardsOrInwardsWithItsRingsMadeRound) {
    Load();
    for (int direction : {0, 1}) {
        DS_RadialWaveFX wave;
        wave.direction.value = direction;
        wave.wavelength.SetValue(125);  // k = 150: half the default ring spacing across
        DS_BrushObj& brush = Make(wave);
        RunTo(brush, 1.0);
        brush.Draw(*light);
        const float phase = static_cast<float>(brush.Fx().speed.phase);
        EXPECT_THAT(Value(brush, "bg_scale_factor"), Near({1.0f, 75.0f * 32 / (150.0f * 40)}));
        EXPECT_NEAR(Value(brush, "frequency").at(0), 1 / 0.006f, 1e-2f);
        EXPECT_NEAR(Value(brush, "amplitude").at(0), 0.0125f, 1e-6f);
        EXPECT_NEAR(Value(brush, "time").at(0), (direction ? 0.08f : -0.08f) * phase, 1e-4f);
    }
}

TEST_F(MotionRuntime, RotationTurnsEitherWayAndStretchesAlongItsAxis) {
    Load();
    const auto transformAt = [&](int reverse, unsigned stretch, unsigned angle) {
        DS_RotationFX rotation;
        rotation.reverse.value = reverse;
        rotation.stretch.SetValue(stretch);
        rotation.angle.value = angle;
        rotation.speed.SetValue(200);  // 1.0
        DS_BrushObj& brush = Make(rotation);
        RunTo(brush, 0.5);
        brush.Update(0.5);
        brush.Draw(*light);
        return Value(brush, "coord_transf");
    };
    const float c = std::cos(0.5f), s = std::sin(0.5f);
    EXPECT_THAT(transformAt(0, 1000, 0), Near({c, s, -s, c}));
    EXPECT_THAT(transformAt(1, 1000, 0), Near({c, -s, s, c}));
    EXPECT_THAT(transformAt(0, 2000, 0), Near({c, 2 * s, -s / 2, c}));
    // Along an axis turned by 90° the stretch moves to the other element.
    EXPECT_THAT(transformAt(0, 2000, 90), Near({c, s / 2, -2 * s, c}));
    // A stretch of 0 would divide by 0: the smallest step stands in.
    for (float f : transformAt(0, 0, 0)) EXPECT_TRUE(std::isfinite(f));
}

TEST_F(MotionRuntime, BendDrawsItsAreaGridOrThePictureWithTheLongScale) {
    Load();
    DS_BendFX bend;
    bend.swing1.SetValue(100);  // c = 0.2
    bend.swing2.SetValue(50);   // d = 0.1
    bend.bend.SetValue(10);
    bend.speed.SetValue(50);  // 1.0
    bend.area.corner1.value = {0, 0, 0};
    bend.area.corner2.value = {0, 32, 0};
    bend.area.corner3.value = {40, 0, 0};
    bend.area.corner4.value = {40, 32, 0};
    DS_BrushObj& brush = Make(bend);
    RunTo(brush, kPi / 2);
    brush.Update(kPi / 2);
    test.device.ClearCalls();
    brush.Draw(*light);
    // sin φ (c + d) / 2 + (c − d) / 2 at sin φ = 1 is c.
    EXPECT_NEAR(Value(brush, "Angle").at(0), 0.2f, 1e-4f);
    EXPECT_NEAR(Value(brush, "Bend").at(0), 0.2f, 1e-6f);
    EXPECT_THAT(Value(brush, "Scale"), Near({1.25f, 1.0f, 0.8f, 1.0f}));
    EXPECT_EQ(brush.Fx().EffectInstance()->GetCurrentTechnique(), "Main");
    EXPECT_EQ(test.device.Count("DrawIndexedPrimitive"), 1u);
    EXPECT_EQ(test.device.Count("DrawPrimitive"), 0u);
    auto& grid = static_cast<DS_BendFX&>(brush.Fx()).grid;
    EXPECT_EQ(grid.PrimitiveCount(), 8u);  // 2 × 2 cells
    EXPECT_FLOAT_EQ(grid.Vertices()[4].u0, 0.5f);  // the middle vertex, on the picture
    EXPECT_FLOAT_EQ(grid.Vertices()[4].v1, 0.5f);

    brush.Fx().usesBackground.value = 1;
    test.device.ClearCalls();
    brush.Draw(*light);
    EXPECT_EQ(brush.Fx().EffectInstance()->GetCurrentTechnique(), "MainFX");
    EXPECT_EQ(test.device.Count("DrawPrimitive"), 1u);
}

TEST_F(MotionRuntime, WaterfallDrawsANoisePassAndOnePassPerWave) {
    Load();
    const auto draws = [&](unsigned waves, unsigned noise, int off) {
        DS_WaterfallFX fall;
        fall.waveCount.value = waves;
        fall.noiseAmplitude.SetValue(noise);
        fall.off.value = off;
        fall.waveAmplitude.SetValue(100);  // 0.4
        fall.translucency.SetValue(500);   // 0.5
        fall.speed.SetValue(50);  // 1.0
        DS_BrushObj& brush = Make(fall);
        RunTo(brush, 0.25);
        brush.Update(0.25);
        test.device.ClearCalls();
        brush.Draw(*light);
        return std::pair{test.device.Count("DrawIndexedPrimitive"), &brush};
    };
    EXPECT_EQ(draws(0, 100, 0).first, 1u);  // the noise pass alone
    EXPECT_EQ(draws(3, 0, 0).first, 3u);    // no noise: only the waves
    EXPECT_EQ(draws(3, 100, 0).first, 4u);
    // Off: the mask and the background are set, nothing is drawn.
    auto [offDraws, offBrush] = draws(3, 100, 1);
    EXPECT_EQ(offDraws, 0u);
    // A count from the document beyond any sense is held at the ceiling.
    EXPECT_EQ(draws(0xFFFFFFFFu, 0, 0).first, DS_WaterfallFX::kMaxWaves);

    // Wave i of n at p = frac(φ + i / n): shifted against the direction by A × p, faded in
    // and out by T × (1 − |2p − 1|). Angle 0: the direction is (1, 0).
    auto [n, brush] = draws(2, 0, 0);
    const auto& fall = static_cast<DS_WaterfallFX&>(brush->Fx());
    ASSERT_EQ(fall.waves.size(), 2u);
    EXPECT_NEAR(fall.waves[0].shift.x, -0.4f * 0.25f, 1e-4f);
    EXPECT_NEAR(fall.waves[0].translucency, 0.5f * 0.5f, 1e-4f);
    EXPECT_NEAR(fall.waves[1].shift.x, -0.4f * 0.75f, 1e-4f);
    EXPECT_NEAR(fall.waves[1].translucency, 0.5f * 0.5f, 1e-4f);
    EXPECT_NEAR(fall.noiseShift.x, -0.1f * 0.25f / 1.0f, 1e-4f);  // S = 1
}

TEST_F(MotionRuntime, FireFeedsItsColoursAndDrawsItsAreaAsAnEightByEightGrid) {
    Load();
    DS_FireFX fire;
    fire.textureScale.SetValue(50);  // u runs from 0 to 2
    fire.area.corner1.value = {0, 10, 0};
    fire.area.corner2.value = {0, 32, 0};
    fire.area.corner3.value = {40, 10, 0};
    fire.area.corner4.value = {40, 32, 0};
    DS_BrushObj& brush = Make(fire);
    RunTo(brush, 1.0);
    test.device.ClearCalls();
    brush.Draw(*light);
    const float phase = static_cast<float>(brush.Fx().speed.phase);
    EXPECT_THAT(Value(brush, "ColorK1"), Near({1, 0, 0}));
    EXPECT_THAT(Value(brush, "ColorK2"), Near({0, 1, 0}));
    EXPECT_NEAR(Value(brush, "Density").at(0), 0.0f, 1e-6f);
    EXPECT_NEAR(Value(brush, "Brightness").at(0), 0.3f, 1e-6f);
    EXPECT_THAT(Value(brush, "c11"), Near({0, 1.3f * phase}));
    EXPECT_THAT(Value(brush, "c13"), Near({0, 2.3f * phase}));
    EXPECT_EQ(brush.Fx().EffectInstance()->GetCurrentTechnique(), "Main");
    EXPECT_EQ(test.device.Count("DrawIndexedPrimitive"), 1u);
    const auto& grid = static_cast<DS_FireFX&>(brush.Fx()).grid;
    EXPECT_EQ(grid.PrimitiveCount(), 128u);
    EXPECT_FLOAT_EQ(grid.Vertices().back().u0, 2.0f);
    EXPECT_FLOAT_EQ(grid.Vertices().back().v0, 1.0f);
    EXPECT_FLOAT_EQ(grid.Vertices().front().v1, 10 / 32.0f);

    DS_FireFX dense;
    dense.usesBackground.value = 1;  // the flames need no copy of the scene
    dense.density.SetValue(200);
    dense.textureScale.SetValue(0);  // would divide by 0
    DS_BrushObj& other = Make(dense);
    other.Draw(*light);
    EXPECT_NEAR(Value(other, "Density").at(0), 1.0f, 1e-6f);
    EXPECT_FALSE(other.UsesBackground());
    EXPECT_TRUE(std::isfinite(static_cast<DS_FireFX&>(other.Fx()).grid.Vertices().back().u0));
}

TEST_F(MotionRuntime, FlameLightPlacesItsBandAndShimmersThroughTheSceneCopy) {
    DS_FlameLight flame;
    Load(&flame);
    // Height 0: the band's lower edge on the picture's, its upper edge at 35 % down.
    const auto& band = flame.FireQuad().vertices;
    EXPECT_FLOAT_EQ(band[0].y, 32);
    EXPECT_FLOAT_EQ(band[1].y, 32 * 0.35f);
    EXPECT_FLOAT_EQ(band[0].v, 0.95f);
    EXPECT_FLOAT_EQ(band[3].u, 1.0f);
    ASSERT_NE(flame.ShimmerEffect(), nullptr);
    EXPECT_TRUE(flame.UsesSceneCopy());
    for (int i = 0; i <= 10; ++i) flame.Advance(i * 0.1);  // the shimmer's speed: 0.05
    EXPECT_THAT(Value(*flame.ShimmerEffect(), "stenght"), Near({0.0025f}));
    EXPECT_THAT(Value(*flame.ShimmerEffect(), "Offset"), Near({0.05f, -0.05f}));
    EXPECT_THAT(Value(*flame.ShimmerEffect(), "bump_scale"), Near({0.208f, 0.8f * 0.208f}));

    test.device.ClearCalls();
    flame.DrawBackground(0);
    EXPECT_EQ(flame.fire.EffectInstance()->GetCurrentTechnique(), "AsEffect");
    EXPECT_EQ(test.device.Count("DrawPrimitive"), 2u);  // the picture, the band
    flame.flamesOn.value = 0;
    test.device.ClearCalls();
    flame.DrawBackground(0);
    EXPECT_EQ(test.device.Count("DrawPrimitive"), 1u);

    // Only a shimmer of exactly 1 begins the copy, and only that one ends it.
    flame.shimmerOn.value = 2;
    EXPECT_FALSE(flame.UsesSceneCopy());
}

TEST_F(MotionRuntime, AFlameLightWithoutItsShimmerEffectTurnsTheShimmerOff) {
    DS_FlameLight flame;
    flame.shimmer.effect.ident = 9999;
    Load(&flame);
    EXPECT_EQ(flame.ShimmerEffect(), nullptr);
    EXPECT_EQ(flame.shimmerOn.value, 0);
    EXPECT_FALSE(flame.UsesSceneCopy());
    flame.Advance(1);
    flame.DrawBorders();  // no copy to end, no shimmer to draw
}

TEST_F(MotionRuntime, ExtremeDocumentValuesFeedOnlyFiniteNumbers) {
    Load();
    std::vector<std::unique_ptr<DS_FX_Constructor>> layers;
    for (unsigned v : {0u, 1u, 0xFFFFFFFFu}) {
        auto move = std::make_unique<DS_MoveFX>();
        move->amplitude.SetValue(v), move->secondAmplitude.SetValue(v), move->angle.value = v;
        move->mode.value = 1;
        layers.push_back(std::move(move));
        auto fall = std::make_unique<DS_WaterfallFX>();
        fall->waveCount.value = v > 1 ? 1000 : v;
        fall->waveAmplitude.SetValue(v), fall->noiseAmplitude.SetValue(v), fall->scale.SetValue(v);
        fall->noiseImage.path = u"C:\\gone.png";
        layers.push_back(std::move(fall));
        auto expand = std::make_unique<DS_ExpandFX>();
        expand->expand.SetValue(v), expand->contract.SetValue(v);
        layers.push_back(std::move(expand));
        auto wave = std::make_unique<DS_RadialWaveFX>();
        wave->frequency.SetValue(v), wave->wavelength.SetValue(v), wave->amplitude.SetValue(v);
        layers.push_back(std::move(wave));
        auto rotation = std::make_unique<DS_RotationFX>();
        rotation->stretch.SetValue(v), rotation->angle.value = v;
        layers.push_back(std::move(rotation));
        auto bend = std::make_unique<DS_BendFX>();
        bend->swing1.SetValue(v), bend->swing2.SetValue(v), bend->bend.SetValue(v), bend->mode.value = 1;
        bend->area.corner1.value = {NAN, INFINITY, 0};
        layers.push_back(std::move(bend));
        auto fire = std::make_unique<DS_FireFX>();
        fire->density.SetValue(v), fire->brightness.SetValue(v), fire->textureScale.SetValue(v);
        fire->pattern.ident = 9999;
        layers.push_back(std::move(fire));
    }
    for (auto& layer : layers) {
        layer->speed.SetValue(0xFFFFFFFFu);
        DS_BrushObj& brush = Make(*layer);
        for (int i = 0; i < 50; ++i) brush.Update(i * 0.25);
        brush.Draw(*light);
        ASSERT_NE(brush.Fx().EffectInstance(), nullptr);
        for (float f : brush.Fx().EffectInstance()->Values()) {
            ASSERT_TRUE(std::isfinite(f)) << Utf16ToUtf8(layer->ClassName());
        }
    }
}

}  // namespace
}  // namespace lumetra
