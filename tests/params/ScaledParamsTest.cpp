/*
 * Tests the derived values of scaled parameters. Result is scale × value + offset, recomputed only
 * when the value changes. ColourAlpha turns a transparency percentage into an alpha byte, the
 * speed parameter advances a clamped step and phase per frame, and a direction in degrees becomes
 * two axes rotated about Z.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "params/MediaColor.h"
#include "params/MediaDirection.h"
#include "params/ScaledParams.h"

namespace lumetra {
namespace {

TEST(UINTSclaleToTest, ResultFollowsValueChangesOnly) {
    UINTSclaleTo<float> p;
    // A default parameter starts with result 0.
    EXPECT_EQ(p.result, 0.0f);

    p.scale = 0.01f;
    p.SetValue(120);
    // 0.01 × 120 = 1.2.
    EXPECT_FLOAT_EQ(p.result, 1.2f);

    // A new scale waits for the next change of value or an explicit OnChange.
    p.scale = 0.02f;
    p.SetValue(120);
    EXPECT_FLOAT_EQ(p.result, 1.2f);
    // OnChange recomputes with the new scale: 0.02 × 120 = 2.4.
    p.OnChange(nullptr);
    EXPECT_FLOAT_EQ(p.result, 2.4f);

    p.offset = 1.0f;
    p.SetValue(50);
    // 0.02 × 50 + 1 = 2.0.
    EXPECT_FLOAT_EQ(p.result, 2.0f);
}

TEST(UINTSclaleToTest, BoundControlsSeeTheNewResult) {
    // The reader is attached after the parameter's own control, so by the time it runs, result
    // already holds the new value.
    struct ResultReader : MediaControl {
        UINTSclaleTo<float>* watched = nullptr;
        float seen = -1.0f;
        void OnChange(MediaControl*) override { seen = watched->result; }
    };
    MediaSpeedParam speed(0.02f, 0.0f);
    ResultReader reader;
    reader.watched = &speed;
    speed.Attach(&reader);

    speed.SetValue(50);
    // 0.02 × 50 + 0 = 1.0.
    EXPECT_FLOAT_EQ(reader.seen, 1.0f);
    speed.Remove(&reader);
}

TEST(UINTSclaleToTest, MediaFloatScalesLikeAFloatResult) {
    MediaFloat<unsigned int> p;
    p.scale = 0.5f;
    p.SetValue(3);
    // 0.5 × 3 = 1.5.
    EXPECT_FLOAT_EQ(p.result, 1.5f);
}

struct AlphaCase {
    uint32_t transparency;
    uint8_t alpha;
};

class ColourAlphaTest : public ::testing::TestWithParam<AlphaCase> {};

// The alpha byte is the low byte of the truncated 255 − 2.55 × transparency: values above
// 100 wrap, and values too large for an int give 0 instead of undefined behaviour.
TEST_P(ColourAlphaTest, TransparencyGivesAlphaByte) {
    ColourAlpha c;
    c.colour.SetValue(0x00332211u);
    c.transparency.SetValue(GetParam().transparency);
    EXPECT_EQ(c.Alpha(), GetParam().alpha);
    // Argb reverses the three low bytes of the stored colour (0x332211 becomes 0x112233) and puts
    // alpha in the top byte, leaving the stored colour as it was.
    EXPECT_EQ(c.Argb(), (uint32_t{GetParam().alpha} << 24) | 0x112233u);
    EXPECT_EQ(c.colour.value, 0x00332211u);
}

// Worked cases: 50 gives 255 − 127.5 = 127.5, which truncates to 127. 101 gives −2.55, which
// truncates to −2 with low byte 254. 200 gives −255, low byte 1.
INSTANTIATE_TEST_SUITE_P(Cases, ColourAlphaTest,
                         ::testing::Values(AlphaCase{0, 255}, AlphaCase{50, 127}, AlphaCase{100, 0},
                                           AlphaCase{101, 254}, AlphaCase{200, 1},
                                           AlphaCase{0xFFFFFFFFu, 0}),
                         [](const auto& info) {
                             // Each case is named after its transparency, as in percent50.
                             return "percent" + std::to_string(info.param.transparency);
                         });

TEST(ColourAlphaTest, DefaultIsOpaqueWhite) {
    ColourAlpha c;
    // The default is no transparency on a white colour.
    EXPECT_EQ(c.Argb(), 0xFFFFFFFFu);
    // Back to 0 after a change: the stored 0 recomputes the full alpha.
    c.transparency.SetValue(100);
    c.transparency.SetValue(0);
    EXPECT_EQ(c.Alpha(), 255);
}

TEST(MediaSpeedParamTest, AdvanceClockClampsLongFramesAndRestarts) {
    MediaSpeedParam speed(0.02f, 0.0f, 100);  // speed 2.0

    speed.AdvanceClock(5.0f);  // a 5 s gap counts as 0.2 s
    // The clamped 0.2 s times speed 2.0 gives a step of 0.4.
    EXPECT_FLOAT_EQ(speed.step, 0.4f);
    EXPECT_FLOAT_EQ(speed.phase, 0.4f);

    speed.AdvanceClock(5.125f);
    EXPECT_FLOAT_EQ(speed.step, 0.25f);
    // 0.125 s × 2.0 = 0.25, and the phase adds up to 0.4 + 0.25 = 0.65.
    EXPECT_FLOAT_EQ(speed.phase, 0.65f);

    speed.AdvanceClock(1.0f);  // the clock restarted: no backward step
    EXPECT_EQ(speed.step, 0.0f);
    EXPECT_FLOAT_EQ(speed.phase, 0.65f);
    // The step restarts from the new time.
    EXPECT_EQ(speed.lastTime, 1.0f);

    speed.AdvanceClock(1.0625f);
    // 0.0625 s × 2.0 = 0.125 on top of 0.65.
    EXPECT_FLOAT_EQ(speed.phase, 0.775f);
}

struct DirectionCase {
    unsigned int degrees;
    float cos;
    float sin;
};

class MediaDirectionTest : public ::testing::TestWithParam<DirectionCase> {};

TEST_P(MediaDirectionTest, UpdateVectorsRotatesTheAxesAboutZ) {
    MediaDirection d;
    d.SetValue(GetParam().degrees);
    EXPECT_EQ(d.direction, D3DXVECTOR4{});  // not updated by the change itself
    // direction becomes (cos, sin, 0, 1) and side becomes (−sin, cos, 0, 1), a quarter turn
    // further.
    d.UpdateVectors();

    const float c = GetParam().cos, s = GetParam().sin;
    EXPECT_NEAR(d.direction.x, c, 1e-6f);
    EXPECT_NEAR(d.direction.y, s, 1e-6f);
    EXPECT_NEAR(d.side.x, -s, 1e-6f);
    EXPECT_NEAR(d.side.y, c, 1e-6f);
    EXPECT_EQ(d.direction.z, 0.0f);
    EXPECT_EQ(d.side.z, 0.0f);
    EXPECT_EQ(d.direction.w, 1.0f);
    EXPECT_EQ(d.side.w, 1.0f);
}

// 450° lands on the same axes as 90°.
INSTANTIATE_TEST_SUITE_P(
    Angles, MediaDirectionTest,
    ::testing::Values(DirectionCase{0, 1.0f, 0.0f}, DirectionCase{30, 0.8660254f, 0.5f},
                      DirectionCase{90, 0.0f, 1.0f}, DirectionCase{180, -1.0f, 0.0f},
                      DirectionCase{450, 0.0f, 1.0f}),
    [](const auto& info) { return "degrees" + std::to_string(info.param.degrees); });

}  // namespace
}  // namespace lumetra
