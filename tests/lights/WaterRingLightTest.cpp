// The water ring light's simulation and grid against values worked by hand, its parameters,
// its drop timing and its drawing on the recording device; extreme stored values.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "lights/WaterRingLight.h"
#include "support/TestScene.h"

namespace lumetra {
namespace {

TEST(WaterGrid, SizesFromTheFactorsAndThePictureShape) {
    struct Case {
        double columns, rows, ratio;
        uint32_t c, r;
    } cases[] = {
        {1.0, 1.0, 1.0, 128, 128},      // defaults, square picture
        {1.0, 1.0, 0.625, 128, 80},     // 1280 × 800
        {3.0, 1.0, 1.0, 170, 384},      // resolution 200: the vertex cap takes columns away
        {1.0, 1.0, 0.01, 128, 4},       // a panorama keeps interior rows for the drops
        {1.0, 1.0, 1000.0, 4, 16384},   // a very tall picture
        {0.0, 0.0, 1.0, 4, 4},          // nothing left: the smallest grid
        {4e7, 4e7, 1.0, 4, 16384},      // huge stored factors
        {NAN, NAN, NAN, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.columns << " " << c.rows << " " << c.ratio);
        const WaterGridSize size = WaterGrid(c.columns, c.rows, c.ratio);
        EXPECT_EQ(size.columns, c.c);
        EXPECT_EQ(size.rows, c.r);
        EXPECT_LE(uint64_t{size.columns} * size.rows, kMaxWaterVertices);
    }
}

TEST(WaterGrid, TheStripCoversEveryCellOnceWithinTheVertices) {
    for (const auto& size : {std::pair{4u, 4u}, {6u, 4u}, {4u, 10u}, {128u, 80u}, {4u, 16384u}}) {
        const uint32_t c = size.first, r = size.second;
        SCOPED_TRACE(testing::Message() << c << " × " << r);
        const std::vector<uint16_t> strip = WaterStripIndices(c, r);
        ASSERT_EQ(strip.size(), size_t{2} * c * r);
        std::set<std::pair<uint32_t, int>> halves;  // (cell, which half)
        for (size_t k = 2; k < strip.size(); ++k) {
            const uint32_t a = strip[k - 2], b = strip[k - 1], d = strip[k];
            ASSERT_LT(std::max({a, b, d}), c * r);
            const auto col = [&](uint32_t i) { return i % c; };
            const auto row = [&](uint32_t i) { return i / c; };
            // Twice the signed area in grid units: 0 for the empty triangles of the turns.
            const long area = (long(col(b)) - long(col(a))) * (long(row(d)) - long(row(a))) -
                              (long(col(d)) - long(col(a))) * (long(row(b)) - long(row(a)));
            if (area == 0) continue;
            const uint32_t left = std::min({col(a), col(b), col(d)});
            const uint32_t top = std::min({row(a), row(b), row(d)});
            ASSERT_EQ(std::max({col(a), col(b), col(d)}), left + 1);
            ASSERT_EQ(std::max({row(a), row(b), row(d)}), top + 1);
            // The half a triangle covers: the one that holds the cell's corner it lacks.
            const std::set<uint32_t> corners = {a, b, d};
            int missing = 0;
            for (uint32_t dy = 0; dy < 2; ++dy) {
                for (uint32_t dx = 0; dx < 2; ++dx) {
                    if (!corners.contains((top + dy) * c + left + dx)) missing = int(dy * 2 + dx);
                }
            }
            EXPECT_TRUE(halves.insert({top * c + left, missing}).second) << "drawn twice";
        }
        EXPECT_EQ(halves.size(), size_t{2} * (c - 1) * (r - 1));
    }
}

TEST(RefractionTable, EntriesWorkedByHand) {
    const auto& table = RefractionTable();
    // i = 0: looking along the surface. s = 1, t = 1 / 1.333.
    EXPECT_NEAR(table[0].a, 1.333 * std::sqrt(1 - 0.75018755 * 0.75018755), 1e-5);
    EXPECT_NEAR(table[0].b, -1 / 1.333, 1e-6);
    EXPECT_EQ(table[0].colour, 0xFD000000u);  // 255³ / 65536 = 253.0
    // i = 128: a = 0.5, s = √0.75, t = s / 1.333.
    const double t = std::sqrt(0.75) / 1.333;
    EXPECT_NEAR(table[128].a, 1.333 * std::sqrt(1 - t * t) - 0.5, 1e-5);
    EXPECT_NEAR(table[128].b, -1 / 1.333, 1e-6);
    EXPECT_EQ(table[128].colour, 31u << 24);  // 127³ / 65536 = 31.25
    EXPECT_EQ(table[255].colour, 0u);
}

// A source that gives the listed values in turn and counts how many were asked.
struct Sequence {
    std::vector<int> values;
    size_t next = 0;
    int operator()() { return values[next++ % values.size()]; }
};

TEST(WaterSimulation, ADropPressesNineVertices) {
    WaterSimulation water;
    water.Build(1.0, 1.0, 1.0);
    water.random = Sequence{{5, 9}};
    water.Drop();  // column 5 % 126 + 1, row 9 % 126 + 1
    EXPECT_FLOAT_EQ(water.HeightAt(6, 10), -0.125f);  // strength 0.5 × 0.25
    EXPECT_FLOAT_EQ(water.HeightAt(5, 10), -0.0625f);
    EXPECT_FLOAT_EQ(water.HeightAt(6, 11), -0.0625f);
    EXPECT_FLOAT_EQ(water.HeightAt(7, 11), -0.03125f);
    EXPECT_FLOAT_EQ(water.HeightAt(5, 9), -0.03125f);
    EXPECT_FLOAT_EQ(water.HeightAt(8, 10), 0.0f);
}

TEST(WaterSimulation, OneSweepWorkedByHand) {
    // 4 × 4: four interior vertices; the one at (1, 1) pressed down by 1.
    WaterSimulation water;
    water.Build(0.0, 0.0, 1.0);
    ASSERT_EQ(water.VertexCount(), 16u);
    water.SetHeight(1, 1, -1.0f);
    water.Sweep();
    // Velocities: (0 + 1) × 0.25; the edge neighbours −1/6 × 0.25; the diagonal −1/12 × 0.25.
    EXPECT_FLOAT_EQ(water.VelocityAt(1, 1), 0.25f);
    EXPECT_FLOAT_EQ(water.VelocityAt(2, 1), -1.0f / 24);
    EXPECT_FLOAT_EQ(water.VelocityAt(2, 2), -1.0f / 48);
    // The mean of velocity plus height over the 16 vertices is taken out of every height.
    const float mean = (0.25f - 1.0f - 2.0f / 24 - 1.0f / 48) / 16;
    EXPECT_FLOAT_EQ(water.HeightAt(1, 1), -1.0f + 0.25f - mean);
    EXPECT_FLOAT_EQ(water.HeightAt(2, 1), -1.0f / 24 - mean);
    EXPECT_FLOAT_EQ(water.HeightAt(0, 0), -mean);
    // The next sweep holds the border at 0 again before anything reads it.
    water.Sweep();
    EXPECT_EQ(water.VelocityAt(0, 3), 0.0f);
}

TEST(WaterSimulation, RingsSpreadAndReflectAtTheEdge) {
    WaterSimulation water;
    water.Build(1.0, 1.0, 1.0);
    water.random = Sequence{{0, 62}};  // next to the left edge: column 1, row 63
    water.Drop();
    const auto energy = [&](uint32_t column) {
        return std::abs(water.HeightAt(column, 63)) + std::abs(water.VelocityAt(column, 63));
    };
    for (int i = 0; i < 10; ++i) water.Step();
    // The ring has travelled some way, and not yet far (far away only the field's mean drift
    // taken out of every height shows).
    EXPECT_GT(energy(12), 1e-4f);
    EXPECT_GT(energy(12), 20 * energy(60));
    for (int i = 0; i < 200; ++i) water.Step();
    for (uint32_t row = 0; row < water.Rows(); ++row) EXPECT_EQ(water.VelocityAt(0, row), 0.0f);
}

TEST(WaterSimulation, FlatWaterShowsThePictureWhereItLies) {
    WaterSimulation water;
    water.Build(1.0, 1.0, 0.625);
    std::vector<WaterVertex> v(water.VertexCount());
    water.MakeVertices({0, 120, 0}, v.data());
    const uint32_t c = water.Columns(), r = water.Rows();
    const WaterVertex& first = v.front();
    const WaterVertex& last = v.back();
    EXPECT_FLOAT_EQ(first.x, -24.0f);  // W = 30 / 0.625
    EXPECT_FLOAT_EQ(first.z, -15.0f);
    EXPECT_NEAR(first.u, 0.0f, 0.01f);
    EXPECT_NEAR(first.v, 0.0f, 0.01f);
    EXPECT_NEAR(last.u, 1.0f, 0.01f);
    EXPECT_NEAR(last.v, 1.0f, 0.01f);
    EXPECT_NEAR(first.u + v[c - 1].u, 1.0f, 1e-5f);  // symmetric about the middle
    const WaterVertex& middle = v[(r / 2) * c + c / 2];
    EXPECT_FLOAT_EQ(middle.ny, 1.0f);
    EXPECT_EQ(middle.colour >> 24, 0u);  // seen straight from above: the table's last entry
}

TEST(WaterRingLight, ParametersMapAsStored) {
    struct Case {
        unsigned damping;
        float expected;
    } cases[] = {{0, 0.9f}, {49, 0.9f + 49 * 0.0018f}, {50, 0.99f}, {100, 0.999f},
                 {105, 0.99f + 55 * 0.00018f}, {4000000000u, 0.99f + 55 * 0.00018f}};
    DS_WaterRingLight light;
    for (const Case& c : cases) {
        light.damping.value = c.damping;
        EXPECT_FLOAT_EQ(light.Damping(), c.expected) << c.damping;
        EXPECT_LT(light.Damping(), 1.0f);
    }
    EXPECT_FLOAT_EQ(light.DropStrength(), 0.45f);
    EXPECT_FLOAT_EQ(light.RefractionDepth(), 0.2f);
    EXPECT_FLOAT_EQ(light.Gain(), 1.0f);
    light.waveGain.value = 4000000000u;
    EXPECT_FLOAT_EQ(light.Gain(), 7.0f);
    EXPECT_DOUBLE_EQ(light.DropInterval(), 2.0);
    light.dropRate.SetValue(0);
    EXPECT_TRUE(std::isinf(light.DropInterval()));
}

// A prepared light on the recording device over a 1280 × 800 picture-less scene.
struct Stage {
    test::TestScene scene{1280, 800, 320, 180};
    DS_WaterRingLight light;
    Stage() {
        light.SetScene(&scene.scene);
        light.CreateDeviceObjects();
        light.ResetDeviceObjects();
        light.SetScreenSize(320, 180);
    }
    // Drops that fall while the light advances at 30 frames a second from 0 up to `seconds`.
    int DropsUntil(double seconds) {
        Sequence counter{{7}};
        light.Simulation().random = std::ref(counter);
        for (int frame = 0; frame <= seconds * 30; ++frame) light.Advance(frame / 30.0);
        return static_cast<int>(counter.next / 2);  // two numbers a drop
    }
};

TEST(WaterRingLight, DropsFallAtTheStoredRate) {
    Stage every2s;
    EXPECT_EQ(every2s.DropsUntil(10.0), 4);  // 30 a minute: after 2.03, 4.07, 6.1 and 8.13 s
    Stage never;
    never.light.dropRate.SetValue(0);
    EXPECT_EQ(never.DropsUntil(10.0), 0);
    // Time going back (a new start) is taken as the last drop.
    Stage back;
    back.light.Advance(100.0);
    EXPECT_EQ(back.DropsUntil(1.9), 0);
}

TEST(WaterRingLight, DrawsTheLitGridOnceAndLeavesLightingOff) {
    Stage stage;
    RecordingDevice& device = stage.scene.device;
    const uint32_t n = stage.light.Simulation().VertexCount();
    stage.light.Advance(0.1);
    device.BeginScene();
    stage.light.DrawBackground(0);
    stage.light.DrawBorders();
    device.EndScene();
    EXPECT_EQ(device.Count("DrawIndexedPrimitive"), 1u);
    for (const auto& call : device.Calls()) {
        if (call.name != "DrawIndexedPrimitive") continue;
        EXPECT_EQ(call.args[0], double(D3DPT_TRIANGLESTRIP));
        EXPECT_EQ(call.args[3], double(n));
        EXPECT_EQ(call.args[5], double(2 * n - 2));
    }
    DWORD lighting = TRUE;
    device.GetRenderState(D3DRS_LIGHTING, &lighting);
    EXPECT_EQ(lighting, FALSE);
    EXPECT_FALSE(stage.light.UsesSceneCopy());
    stage.light.sceneMode.value = 1;
    EXPECT_TRUE(stage.light.UsesSceneCopy());
}

TEST(WaterRingLight, SceneModeKeepsTheCopyOpenUntilTheBorders) {
    Stage stage;
    stage.light.sceneMode.value = 1;
    RecordingDevice& device = stage.scene.device;
    const auto backBuffer = device.GetBackBuffer();
    device.BeginScene();
    stage.light.BeginSceneCopy();  // the slide does so: the light is a background user
    stage.light.DrawBackground(0);
    stage.light.DrawObjects({}, 1);
    EXPECT_NE(device.GetRenderTarget(0), backBuffer);
    EXPECT_EQ(device.Count("DrawIndexedPrimitive"), 0u);  // only the picture so far
    stage.light.DrawBorders();
    device.EndScene();
    EXPECT_EQ(device.GetRenderTarget(0), backBuffer);
    EXPECT_EQ(device.Count("DrawIndexedPrimitive"), 1u);
}

TEST(WaterRingLight, ExtremeStoredValuesGiveFiniteWaterWithinTheCap) {
    Stage stage;
    DS_WaterRingLight& light = stage.light;
    light.resolution.value = light.rowFactor.value = 4000000000u;
    light.waveGain.value = light.dropStrength.value = light.damping.value = 4000000000u;
    light.refractionDepth.value = 4000000000u;
    light.dropRate.SetValue(4000000000u);
    light.ResetDeviceObjects();
    WaterSimulation& water = light.Simulation();
    EXPECT_LE(water.VertexCount(), kMaxWaterVertices);
    for (int frame = 0; frame < 120; ++frame) light.Advance(frame / 30.0);
    std::vector<WaterVertex> v(water.VertexCount());
    water.MakeVertices({0, 120, 0}, v.data());
    for (const WaterVertex& w : v) {
        ASSERT_TRUE(std::isfinite(w.y) && std::isfinite(w.u) && std::isfinite(w.v) &&
                    std::isfinite(w.nx));
    }
    // SetScreenSize(0, h) only stores the size.
    light.SetScreenSize(0, 100);
    EXPECT_EQ(light.CurrentWidth(), 320u);
}

}  // namespace
}  // namespace lumetra
