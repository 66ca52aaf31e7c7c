// The code rain: spawn divisors, grid sizing, writing and scrolling, the classes of the cells
// as they age, with an injected random source; extreme stored values.

#include <gtest/gtest.h>

#include <vector>

#include "lights/MatrixCodeLight.h"
#include "support/TestScene.h"

namespace lumetra {
namespace {

// A source that gives the listed values in turn and counts how many were asked.
struct Sequence {
    std::vector<int> values;
    size_t next = 0;
    int operator()() { return values[next++ % values.size()]; }
};

TEST(CodeRain, SpawnDivisorFromTheSpeed) {
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0, 85},  {9, 85},  {10, 60}, {14, 60}, {15, 45}, {20, 25}, {25, 20}, {30, 15}, {35, 10},
        {44, 10}, {45, 8},  {50, 7},  {55, 5},  {64, 5},  {65, 3},  {80, 2},  {89, 2},  {90, 1},
        {150, 1}, {4000000000u, 1}};
    for (auto [speed, divisor] : cases) EXPECT_EQ(SpawnDivisor(speed), divisor) << speed;
}

TEST(CodeRain, GridAndGlyphCounts) {
    EXPECT_EQ(DS_MatrixCodeLight::GridCell(16, 1280, 1024), 16u);  // 81 × 65 cells
    EXPECT_EQ(DS_MatrixCodeLight::GridCell(0, 100, 100), 1u);      // 0 counts as 1
    // The smallest cell at 3840 × 2160 within the ceiling: 481 × 271 cells.
    EXPECT_EQ(DS_MatrixCodeLight::GridCell(1, 3840, 2160), 8u);
    EXPECT_EQ(DS_MatrixCodeLight::GridCell(4000000000u, 3840, 2160), 4000000000u);
    EXPECT_EQ(DS_MatrixCodeLight::GlyphCount(32, 448), 16u);
    EXPECT_EQ(DS_MatrixCodeLight::GlyphCount(0, 448), 0u);  // no strip: nothing drawn
}

TEST(CodeRain, WritingAndScrollingAColumn) {
    CodeRain rain;
    rain.Build(1, 4, 10, 20, 0, false, CodeRain::kEither);
    rain.random = Sequence{{3}};
    rain.Write(0, 1, 5);  // in place: counter rand % 2 + 1
    EXPECT_EQ(rain.GlyphAt(0, 1), 5u);
    EXPECT_EQ(rain.Counter(0, 1), 2);
    EXPECT_TRUE(rain.Changed(0, 1));
    rain.Write(0, -1, 7);  // scrolls down one row, then writes at the top with counter 0
    EXPECT_EQ(rain.GlyphAt(0, 0), 7u);
    EXPECT_EQ(rain.Counter(0, 0), 0);
    EXPECT_EQ(rain.GlyphAt(0, 1), 0u);  // took the blank above; the trail starts fading
    EXPECT_EQ(rain.Counter(0, 1), -1);
    EXPECT_EQ(rain.GlyphAt(0, 2), 5u);  // took glyph and counter
    EXPECT_EQ(rain.Counter(0, 2), 2);
    rain.Write(0, 4, 9);  // below the grid: nothing
    EXPECT_EQ(rain.GlyphAt(0, 3), 0u);
}

TEST(CodeRain, CellsGlowThenShowThenFadeAway) {
    CodeRain rain;
    rain.Build(3, 1, 10, 20, 0, false, CodeRain::kEither);
    rain.SetCell(0, 0, 4, 1);   // glowing one more step
    rain.SetCell(1, 0, 5, 0);   // normal
    rain.SetCell(2, 0, 6, -1);  // fading, gone after this visit
    const auto visit = [&] {
        std::vector<CodeRain::Class> kinds;
        rain.VisitAndAge([&](uint32_t, uint32_t, uint32_t, CodeRain::Class k) { kinds.push_back(k); });
        return kinds;
    };
    EXPECT_EQ(visit(), (std::vector{CodeRain::kGlowing, CodeRain::kNormal, CodeRain::kFading}));
    EXPECT_EQ(visit(), (std::vector{CodeRain::kNormal, CodeRain::kNormal}));
    EXPECT_EQ(rain.GlyphAt(2, 0), 0u);
}

TEST(CodeRain, TheFastestSpeedStartsADropInEveryIdleColumn) {
    CodeRain rain;
    rain.Build(5, 10, 10, 150, 0, false, CodeRain::kEither);
    EXPECT_EQ(rain.Divisor(), 1u);
    rain.random = Sequence{{0}};  // a multiple of 4, even: a writing drop above the top
    rain.Step();
    for (uint32_t c = 0; c < 5; ++c) {
        EXPECT_EQ(rain.ColumnAt(c).remaining, 3);  // rand % R + 3
        EXPECT_EQ(rain.ColumnAt(c).head, -1);
    }
    rain.Step();  // each writes its first glyph at the top
    for (uint32_t c = 0; c < 5; ++c) EXPECT_EQ(rain.GlyphAt(c, 0), 1u);
}

TEST(CodeRain, FlickerCountsOfNoneOrHugeEndPromptly) {
    for (uint32_t count : {0u, 1u, 4000000000u}) {
        CodeRain rain;
        rain.Build(200, 100, 10, 20, count, true, CodeRain::kEither);
        uint32_t flickering = 0;
        for (uint32_t r = 0; r < 100; ++r)
            for (uint32_t c = 0; c < 200; ++c) flickering += rain.Flickers(c, r);
        if (count <= 1) {
            EXPECT_EQ(flickering, 0u);
        } else {
            EXPECT_GT(flickering, 0u);
        }
    }
    // One column, one row: no divisor of 0 in the glitches or the start rows.
    CodeRain tiny;
    tiny.Build(1, 1, 2, 100, 5, true, CodeRain::kInTheUpperHalf);
    for (int i = 0; i < 200; ++i) tiny.Step();
}

TEST(MatrixCodeLight, ExtremeStoredValuesPlayOnTheRecordingDevice) {
    test::TestScene scene;
    DS_MatrixCodeLight light;
    light.cellSize.value = 0;
    light.speed.value = 4000000000u;
    light.flickerCount.value = 0;
    light.glitches.value = 1;
    light.startMode.value = 77;
    light.opacity.SetValue(4000000000u);
    light.SetScene(&scene.scene);
    light.CreateDeviceObjects();  // no resources: no picture and no glyph strip
    light.ResetDeviceObjects();
    light.SetScreenSize(320, 180);
    for (int frame = 0; frame < 60; ++frame) {
        light.Advance(frame / 30.0);
        light.DrawBackground(0);
        light.DrawBorders();
    }
    EXPECT_EQ(light.SpriteCount(), 0u);
    EXPECT_EQ(light.Cell(), 1u);
}

}  // namespace
}  // namespace lumetra
