// What the screen effects feed their library effects and draw, on the recording device: the
// shared sequence, the speed phase, the effect a layer falls back to, each member's own
// parameters, and document values that would divide by zero.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "EffectSupport.h"
#include "base/FractalNoise.h"
#include "effects/PictureEffects.h"
#include "effects/WaterEffects.h"
#include "scene/LibraryNames.h"

namespace lumetra {
namespace {

using ::testing::ElementsAre;
using ::testing::FloatNear;
using ::testing::Pointwise;

// Each test stores any files, images or frame delays it needs in `resources`, calls Load, builds a
// layer, and passes it to the fixture's Make, which returns the brush around the layer's copy. It
// then steps the clock with Update, calls Draw against the fixture's light, and reads what the
// library effect was fed through Value or counts the recording device's calls. Load has to come
// before Make for a layer to find any effect; the test that skips it gets no effect instance and
// no draw. The expected numbers come from the members' defaults and factors, traced at each case.
class EffectRuntime : public test::EffectScene {};

// Pointwise also fails when the lengths differ, so each expected vector must name every component
// the effect is fed.
auto Near(std::vector<float> expected) { return Pointwise(FloatNear(1e-4f), expected); }

TEST_F(EffectRuntime, TheWholePictureSequenceChoosesTheTechniqueAndDrawsThePictureQuad) {
    Load();
    struct Case {
        int usesBackground;
        unsigned scale;
        const char* technique;
        std::vector<float> scaleFed;
    };
    // "Scale" is the 40 × 32 picture's aspect over the scale result and 1 over it: scale 50 reads
    // as 1.0 and gives (1.25, 1); scale 25 reads as 0.5 and gives (2.5, 2). The background flag
    // alone picks "MainFX" over "Main".
    for (const Case& c : {Case{0, 50, "Main", {1.25f, 1.0f}}, Case{1, 25, "MainFX", {2.5f, 2.0f}}}) {
        DS_LightFX fx;
        fx.usesBackground.value = c.usesBackground;
        fx.scale.SetValue(c.scale);
        DS_BrushObj& brush = Make(fx);
        ASSERT_NE(brush.Fx().EffectInstance(), nullptr);
        EXPECT_EQ(brush.UsesBackground(), c.usesBackground != 0);
        // Calls recorded while Make built the brush are cleared, so the count covers this one
        // Draw.
        test.device.ClearCalls();
        brush.Draw(*light);
        EXPECT_EQ(brush.Fx().EffectInstance()->GetCurrentTechnique(), c.technique);
        EXPECT_THAT(Value(brush, "Scale"), Near(c.scaleFed));
        EXPECT_EQ(test.device.Count("DrawPrimitive"), 1u);  // one pass over the picture quad
    }
}

TEST_F(EffectRuntime, TheOwnAreaSequenceDrawsTheAreaQuadOrThePicture) {
    Load();
    DS_LightFX fx;
    fx.area.corner1.value = {4, 2, 0};   // top left
    fx.area.corner2.value = {4, 30, 0};  // bottom left
    fx.area.corner3.value = {20, 2, 0};  // top right
    // The fourth corner's height is not a number, to see where such a corner is drawn.
    fx.area.corner4.value = {20, NAN, 0};
    DS_BrushObj& brush = Make(fx);
    auto& own = brush.Fx();
    own.DrawOwnArea(*light);
    EXPECT_EQ(own.EffectInstance()->GetCurrentTechnique(), "Main");
    // The vertices run bottom left, top left, then the right-hand pair, each with texture
    // coordinates of its corner over the 40 × 32 picture, so (4, 2) gives 4/40 and 2/32, and x =
    // 20 gives u = 0.5.
    const Quad& quad = own.AreaQuad().vertices;
    EXPECT_FLOAT_EQ(quad[0].y, 30);
    EXPECT_FLOAT_EQ(quad[1].u, 4 / 40.0f);
    EXPECT_FLOAT_EQ(quad[1].v, 2 / 32.0f);
    EXPECT_FLOAT_EQ(quad[2].y, 0);  // not a number: at 0
    EXPECT_FLOAT_EQ(quad[3].u, 0.5f);
    // The technique is chosen again on each draw, so setting the flag on the drawn copy takes
    // effect at the next DrawOwnArea.
    own.usesBackground.value = 1;
    own.DrawOwnArea(*light);
    EXPECT_EQ(own.EffectInstance()->GetCurrentTechnique(), "MainFX");
}

TEST_F(EffectRuntime, TimeIsTheSpeedPhaseCappedPerStepAndFrozenAtSpeedZero) {
    Load();
    DS_WavesFX waves;  // speed 25; "time" is 0.08 × phase
    DS_BrushObj& brush = Make(waves);
    const auto time = [&] {
        brush.Draw(*light);
        return Value(brush, "time").at(0);
    };
    brush.Update(0);
    // Phase = 25 × 0.2 = 5, so time = 0.08 × 5 = 0.4.
    brush.Update(5);  // a 5 s step counts 0.2 s
    EXPECT_NEAR(time(), 0.08f * 25 * 0.2f, 1e-5f);
    brush.Update(3);  // backwards: no step, the clock restarts at 3
    EXPECT_NEAR(time(), 0.4f, 1e-5f);
    // A 0.1 s step from the restarted clock adds 25 × 0.1 = 2.5 to the phase, so time becomes 0.08
    // × 7.5 = 0.6.
    brush.Update(3.1);
    EXPECT_NEAR(time(), 0.6f, 1e-5f);

    DS_UnderwaterFX underwater;  // speed 25: "time" gains 2.0 a second
    DS_BrushObj& wobble = Make(underwater);
    // Eleven updates from 0 to 1 s give ten steps of 0.1, each under the cap, so the phase covers
    // one whole second.
    for (int i = 0; i <= 10; ++i) wobble.Update(i * 0.1);
    wobble.Draw(*light);
    EXPECT_NEAR(Value(wobble, "time").at(0), 2.0f, 1e-4f);

    DS_WavesFX still;
    still.speed.SetValue(0);
    DS_BrushObj& frozen = Make(still);
    for (int i = 0; i <= 30; ++i) frozen.Update(i * 0.1);
    frozen.Draw(*light);
    // With speed 0 the phase never moves, so time stays exactly 0 after 3 s of updates.
    EXPECT_EQ(Value(frozen, "time").at(0), 0.0f);
}

TEST_F(EffectRuntime, AStoredEffectThatCannotRunGivesWayToTheClassEffectWithOneMessage) {
    const FileKey stored{u"C:\\fx\\pulse.fx", 7};
    // The stored file is plain text that cannot be built into an effect.
    resources.storedFiles.push_back({stored, {{0, u"", {'/', '/', ' ', 'H', 'L', 'S', 'L'}, u""}}});
    Load();
    DS_LightFX fx;
    fx.effect.path = stored.path;
    fx.effect.ident = stored.ident;
    ::testing::internal::CaptureStderr();
    // The effect is looked up inside Make, so stderr is captured around it alone.
    DS_BrushObj& brush = Make(fx);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("DS_LightFX"), std::string::npos) << said;
    EXPECT_NE(said.find("library effect 76"), std::string::npos) << said;
    // A single newline means one message, not one per attempt.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    DS_FileLink3 own(kResourceLibraryName, 76);
    // The fallback is the resource manager's instance for library effect 76, the same one any
    // other lookup of that link returns.
    EXPECT_EQ(brush.Fx().EffectInstance(), resources.EffectFor(own));
    test.device.ClearCalls();
    brush.Draw(*light);
    EXPECT_EQ(test.device.Count("DrawPrimitive"), 1u);
}

TEST_F(EffectRuntime, WithoutAnEffectALayerDrawsNothingAndReadsNoBackground) {
    // No resource manager: no effect can be found.
    DS_WaterFX fx;
    fx.usesBackground.value = 1;
    DS_BrushObj& brush = Make(fx);
    EXPECT_EQ(brush.Fx().EffectInstance(), nullptr);
    // With no effect found, the layer reports that it reads no background even though its flag is
    // set.
    EXPECT_FALSE(brush.UsesBackground());
    plainLight.SetScene(&test.scene);
    brush.Update(1);
    brush.Draw(plainLight);
    EXPECT_EQ(test.device.Count("DrawPrimitive"), 0u);
}

TEST_F(EffectRuntime, WavesRunAgainstTheirDirectionAndTurnTheirDisplacement) {
    Load();
    struct Case {
        unsigned angle;
        int turn;
        std::vector<float> direction, normal;
    };
    for (const Case& c : {Case{0, 0, {-1, 0}, {0, 1}}, Case{0, 1, {-1, 0}, {-1, 0}},
                          Case{90, 0, {0, 1}, {1, 0}}}) {
        DS_WavesFX waves;
        // Set on the value alone, so only the copy made in Make can derive the directions from the
        // stored angle.
        waves.angle.value = c.angle;  // as the reader stores it: no control is told
        waves.turn.value = c.turn;
        DS_BrushObj& brush = Make(waves);  // the copy derives its directions
        brush.Draw(*light);
        // The fed direction is the derived one reversed: angle 0 derives (1, 0) and feeds (−1, 0).
        // With turn set, the fed normal equals that reversed direction.
        EXPECT_THAT(Value(brush, "direction"), Near(c.direction)) << c.angle << " " << c.turn;
        EXPECT_THAT(Value(brush, "direction_n"), Near(c.normal)) << c.angle << " " << c.turn;
        // The defaults read as frequency 0.026 and amplitude 0.0125; the effect is fed the
        // frequency's reciprocal and the amplitude as read.
        EXPECT_NEAR(Value(brush, "frequency").at(0), 1 / 0.026f, 1e-3f);
        EXPECT_NEAR(Value(brush, "amplitude").at(0), 0.0125f, 1e-6f);
    }
}

TEST_F(EffectRuntime, LightPulsesBlinksAndFlickers) {
    Load();
    const auto multiplierAt = [&](int mode, double phaseSeconds) {
        DS_LightFX fx;  // speed 40, multiplier 0.4
        fx.mode.value = mode;
        // Speed 1 at factor 1 makes the phase equal the elapsed time.
        fx.speed.SetValue(1);  // factor 1: the phase is the time
        DS_BrushObj& brush = Make(fx);
        // The 1e-9 lets the last 0.1 step land despite float sums, and 0.1 s steps stay under the
        // per-step cap.
        for (double t = 0; t <= phaseSeconds + 1e-9; t += 0.1) brush.Update(t);
        brush.Draw(*light);
        return Value(brush, "multiplier").at(0);
    };
    // Pulse: 0.4 × (sin(0.2 φ) + 1) / 2.
    EXPECT_NEAR(multiplierAt(0, 5.0), 0.4f * (std::sin(1.0f) + 1) / 2, 1e-4f);
    // Blink: all or nothing, switching where sin(0.2 φ) crosses 0 (φ = 5π).
    EXPECT_FLOAT_EQ(multiplierAt(1, 15.0), 0.4f);
    // At φ = 15, sin(3) > 0 gives the full 0.4; at φ = 16.5, past 5π ≈ 15.71, sin(3.3) < 0 gives
    // 0.
    EXPECT_FLOAT_EQ(multiplierAt(1, 16.5), 0.0f);
    // Flicker: the fractal noise at 10 φ.
    const float flicker = multiplierAt(2, 3.0);
    // At φ = 3 the noise is taken at 10 × 3 = 30.
    EXPECT_NEAR(flicker, 0.4f * (FractalNoise(30.0f, 75, 0.5f, 2) + 1) / 2, 1e-4f);
}

TEST(FractalNoise, FollowsTheIntegerHashAndItsCosineBlend) {
    EXPECT_FLOAT_EQ(IntegerNoise(0), 1.0f - 1376312589.0f / 1073741824.0f);
    // The range is checked at negative, small and large inputs, up to the largest int.
    for (int j : {-7, 1, 1000, 2147483647}) {
        EXPECT_GE(IntegerNoise(j), -1.0f);
        EXPECT_LE(IntegerNoise(j), 1.0f);
    }
    // At whole numbers the octave sum is the hashes; halfway the blend is their mean.
    EXPECT_FLOAT_EQ(FractalNoise(75, 75, 0.5f, 1), IntegerNoise(1));
    EXPECT_NEAR(FractalNoise(112.5f, 75, 0.5f, 1), (IntegerNoise(1) + IntegerNoise(2)) / 2, 1e-6f);
    // The second octave samples at twice the first octave's frequency with weight 0.5.
    EXPECT_NEAR(FractalNoise(75, 75, 0.5f, 2), IntegerNoise(1) + 0.5f * IntegerNoise(2), 1e-6f);
    // A non-number input or a zero period gives 0, and a huge input still gives a finite value.
    EXPECT_EQ(FractalNoise(NAN, 75, 0.5f, 2), 0.0f);
    EXPECT_EQ(FractalNoise(1, 0, 0.5f, 2), 0.0f);
    EXPECT_TRUE(std::isfinite(FractalNoise(3e38f, 75, 0.5f, 2)));
}

TEST_F(EffectRuntime, BackgroundCopyShiftsBySourceCornerAndWholePictures) {
    Load();
    for (int flags : {0, 1}) {
        DS_BackgroundCopy copy;
        copy.source.left.value = 10;
        copy.source.top.value = 8;
        copy.addColumn.value = flags;
        copy.addRow.value = flags;
        DS_BrushObj& brush = Make(copy);
        brush.Draw(*light);
        // Source (10, 8) over the 40 × 32 picture gives 0.25 on each axis; each add flag shifts
        // its axis by one whole picture.
        EXPECT_THAT(Value(brush, "offset"), Near({0.25f + float(flags), 0.25f + float(flags)}));
    }
}

TEST_F(EffectRuntime, PatternTilesTurnsAndFlips) {
    const FileKey key{u"C:\\Pictures\\tile.bmp", 3};
    resources.storedImages.push_back({key, {{0, u"", test::Bmp(4, 2, 0xFF0000), u""}}});
    Load();
    struct Case {
        int flipX;
        unsigned angle;
        std::vector<float> transform;
    };
    // 40 × 32 picture, 4 × 2 pattern at scale 1: 10 × 16 tiles; the matrix ends with the
    // pattern's aspect undone (2 / 4), the shader's "scale" (2, 1) having made it square.
    for (const Case& c : {Case{0, 0, {5, 0, 0, 16}}, Case{1, 0, {-5, 0, 0, 16}},
                          Case{0, 90, {0, 10, -8, 0}}}) {
        DS_PatternBrush brushFx;
        brushFx.pattern.path = key.path;
        brushFx.pattern.ident = key.ident;
        brushFx.flipX.value = c.flipX;
        // Turned by 90 degrees the counts leave the diagonal, and the 2/4 aspect falls on the 16
        // rows (−8) while the 10 columns stay whole.
        brushFx.angle.value = c.angle;
        DS_BrushObj& brush = Make(brushFx);
        brush.Draw(*light);
        EXPECT_THAT(Value(brush, "scale"), Near({2, 1}));
        EXPECT_THAT(Value(brush, "coord_transf"), Near(c.transform)) << c.flipX << " " << c.angle;
    }
}

TEST_F(EffectRuntime, PatternFramesStepByTheirDurationsAndStillPicturesStay) {
    const FileKey animated{u"C:\\Pictures\\anim.gif", 4}, still{u"C:\\Pictures\\still.bmp", 5};
    resources.storedImages.push_back({animated,
                                      {{0, u"", test::Bmp(2, 2, 0xFF0000), u""},
                                       {0, u"", test::Bmp(2, 2, 0x00FF00), u""},
                                       {0, u"", test::Bmp(2, 2, 0x0000FF), u""}}});
    resources.storedDelays.push_back({animated, {0.5f, 0.5f, 0.5f}});
    resources.storedImages.push_back({still, {{0, u"", test::Bmp(2, 2, 0xFF0000), u""}}});
    Load();
    const auto framesAfter = [&](const FileKey& key) {
        DS_PatternBrush fx;  // speed 1.0
        fx.pattern.path = key.path;
        fx.pattern.ident = key.ident;
        // The pattern effect is reached through the brush so AdvanceTime can be driven directly,
        // bypassing Update's clock.
        auto& brush = static_cast<DS_PatternBrush&>(Make(fx).Fx());
        std::vector<size_t> seen;
        for (int i = 0; i <= 16; ++i) {
            brush.AdvanceTime(i * 0.125);
            seen.push_back(brush.frameIndex);
        }
        return seen;
    };
    // A frame changes once more than half a second of phase has passed, and they cycle.
    EXPECT_THAT(framesAfter(animated),
                ElementsAre(0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 0, 0));
    // A picture of one frame never leaves index 0.
    EXPECT_THAT(framesAfter(still), ::testing::Each(0u));
}

TEST_F(EffectRuntime, WaterFeedsItsSurface) {
    Load();
    DS_WaterFX water;
    water.angle.value = 90;
    DS_BrushObj& brush = Make(water);
    brush.Update(0);
    brush.Update(0.1);  // phase 0.1: the bump matrix turned by 0.45
    brush.Draw(*light);
    const float c = 0.02f, a = 0.45f;
    EXPECT_THAT(Value(brush, "BampTrans"),
                Near({c * std::cos(a), -c * std::sin(a), c * std::sin(a), c * std::cos(a)}));
    EXPECT_THAT(Value(brush, "P1"), Near({0.002f - 1, -1, 0.002f - 1}));
    EXPECT_THAT(Value(brush, "P2"), Near({1, (std::sqrt(999.0f) + 999) / 998, 1}));
    EXPECT_THAT(Value(brush, "Direction1"), Near({0, -0.5f / 0.011f}));
    EXPECT_THAT(Value(brush, "Direction2"), Near({0, -0.5f * 0.005f}));
    // Time here is twice the phase: 0.1 gives 0.2.
    EXPECT_NEAR(Value(brush, "Time").at(0), 0.2f, 1e-5f);
    EXPECT_THAT(Value(brush, "Vhalf"), Near({1 / std::sqrt(5.0f), 2 / std::sqrt(5.0f), 0}));
    EXPECT_THAT(Value(brush, "Color"), Near({1, 1, 1}));
    // The default water scale reads as 0.6, so the fed scale is (1.25, 1) / 0.6, the same formula
    // as "Scale" in the first test.
    EXPECT_THAT(Value(brush, "Scale"), Near({1.25f / 0.6f, 1 / 0.6f}));

    DS_WaterFX calm;
    calm.bumpStrength.SetValue(0);
    calm.colour.value = 0x0080FF;  // red in the low byte
    DS_BrushObj& still = Make(calm);
    still.Update(0.2);
    still.Draw(*light);
    // Bump strength 0 zeroes the whole matrix, not just its rotation.
    EXPECT_THAT(Value(still, "BampTrans"), ElementsAre(0, 0, 0, 0));
    // The colour is split low byte first: 0xFF is red, 0x80 green and 0x00 blue.
    EXPECT_THAT(Value(still, "Color"), Near({1, 128 / 255.0f, 0}));
}

// Which layer of the table failed: its speed value names the row.
unsigned SpeedOf(const DS_FX_Constructor& layer) { return layer.speed.value; }

// Document values at their extremes: every float the effects are fed stays finite.
TEST_F(EffectRuntime, ExtremeDocumentValuesFeedOnlyFiniteNumbers) {
    Load();
    std::vector<std::unique_ptr<DS_FX_Constructor>> layers;
    // Each kind of layer is built at 0, 1 and the largest unsigned value.
    for (unsigned v : {0u, 1u, 0xFFFFFFFFu}) {
        auto water = std::make_unique<DS_WaterFX>();
        for (auto* p : {&water->depth, &water->bumpStrength, &water->waveLength, &water->waveSpeed,
                        &water->shadows, &water->highlight, &water->scale})
            p->SetValue(v);
        water->speed.SetValue(v);
        layers.push_back(std::move(water));
        auto pattern = std::make_unique<DS_PatternBrush>();
        pattern->pattern.path = kResourceLibraryName;
        pattern->pattern.ident = 112;
        pattern->patternScale.SetValue(v);
        pattern->scale.SetValue(v);
        pattern->speed.SetValue(v);
        pattern->angle.value = v;
        layers.push_back(std::move(pattern));
        auto waves = std::make_unique<DS_WavesFX>();
        waves->frequency.SetValue(v);
        waves->amplitude.SetValue(v);
        waves->speed.SetValue(v);
        layers.push_back(std::move(waves));
        auto underwater = std::make_unique<DS_UnderwaterFX>();
        underwater->frequency.SetValue(v);
        underwater->scale.SetValue(v);
        layers.push_back(std::move(underwater));
        auto lightFx = std::make_unique<DS_LightFX>();
        lightFx->mode.value = 2;
        lightFx->speed.SetValue(v);
        layers.push_back(std::move(lightFx));
    }
    for (auto& layer : layers) {
        DS_BrushObj& brush = Make(*layer);
        // Each 0.25 s step is over the per-step cap, so fifty updates add 49 capped steps.
        for (int i = 0; i < 50; ++i) brush.Update(i * 0.25);
        brush.Draw(*light);
        ASSERT_NE(brush.Fx().EffectInstance(), nullptr);
        for (float f : brush.Fx().EffectInstance()->Values()) {
            // The layer's speed value goes into the message so a failure shows which of the three
            // values caused it.
            ASSERT_TRUE(std::isfinite(f)) << "value " << SpeedOf(*layer);
        }
    }
}

}  // namespace
}  // namespace lumetra
