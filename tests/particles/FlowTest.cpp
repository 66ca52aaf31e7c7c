// Flow and rain: motion along the direction, drift, the three edge behaviours, the rain's
// twinkle and edge cycle, and the stored records at every version.

#include <gtest/gtest.h>

#include <cstring>

#include "ParticleSupport.h"
#include "document/ArchiveVisitors.h"
#include "particles/FlowConstructor.h"
#include "support/RecordBytes.h"

namespace lumetra {
namespace {

using test::Bytes;

class Flow : public test::ParticleFixture {
protected:
    // A flow layer of one particle of scale 1 on the whole 1000 × 600 picture.
    static void Prepare(DS_FlowConstructor& flow, unsigned direction, float speed) {
        flow.flowSpeed = speed;
        flow.direction.SetValue(direction);
        flow.count.value = 1;
        flow.size.value = 20;
    }
    // Moves the layer in steps of dt seconds of real time (speed 50).
    static void Run(DS_SpriteArrayObj& object, float& t, float seconds, float dt = 0.05f) {
        for (float end = t + seconds; t < end - 1e-4f;) {
            t += dt;
            object.Update(t);
        }
    }
};

TEST_F(Flow, MovesAlongItsDirection) {
    struct Case {
        unsigned direction;
        float dx, dy;
    } const cases[] = {{0, 100, 0}, {90, 0, -100}, {180, -100, 0}, {270, 0, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.direction);
        DS_FlowConstructor flow;
        Prepare(flow, c.direction, 100);
        flow.x0 = -10, flow.x1 = 10, flow.y0 = -10, flow.y1 = 10;  // no edge in reach
        auto object = Make(flow);
        Particle& p = object->particles[0];
        p.position = {500, 300, 0};
        float t = 0;
        Run(*object, t, 1.0f);
        EXPECT_NEAR(p.position.x, 500 + c.dx, 1e-3);
        EXPECT_NEAR(p.position.y, 300 + c.dy, 1e-3);
    }
}

TEST_F(Flow, StepsStaySteadyAfterAWeekOfPlaying) {
    // 30 pixels a second at 30 frames a second: one pixel a frame, on the first day as
    // after a week (a single-precision clock would step 1, 2, 1, 0 pixels after a day).
    for (const double start : {0.0, 86400.0, 604800.0}) {
        SCOPED_TRACE(start);
        DS_FlowConstructor flow;
        Prepare(flow, 0, 30);
        flow.x0 = -10, flow.x1 = 10, flow.y0 = -10, flow.y1 = 10;  // no edge in reach
        auto object = Make(flow);
        Particle& p = object->particles[0];
        object->Update(start);
        p.position = {500, 300, 0};
        for (int frame = 1; frame <= 30; ++frame) {
            const float before = p.position.x;
            object->Update(start + frame / 30.0);
            EXPECT_NEAR(p.position.x - before, 1.0f, 1e-3f) << frame;
        }
    }
}

TEST_F(Flow, DriftChangesOnlyWithARate) {
    for (unsigned rate : {0u, 4u}) {
        SCOPED_TRACE(rate);
        DS_FlowConstructor flow;
        Prepare(flow, 0, 0);
        flow.driftAmplitude.SetValue(10);  // 30 pixels a unit sideways at drift 1
        flow.driftRate.SetValue(rate);     // 4: once a unit of time, on a coin
        flow.count.value = 50;
        flow.x0 = -10, flow.x1 = 10, flow.y0 = -10, flow.y1 = 10;
        auto object = Make(flow);
        std::vector<float> before;
        for (auto& p : object->particles) before.push_back(p.velocity.z);
        float t = 0;
        Run(*object, t, 5.0f);
        int changed = 0;
        for (size_t i = 0; i < before.size(); ++i)
            changed += object->particles[i].velocity.z != before[i];
        if (rate == 0) {
            EXPECT_EQ(changed, 0);
        } else {
            EXPECT_GT(changed, 25);  // 4 chances of one half each
        }
        // The drift moves the particle across the flow (straight down for direction 0).
        const Particle& p = object->particles[0];
        EXPECT_NE(p.position.y, 0.0f);
    }
}

TEST_F(Flow, FadeOutWaitBeyondTheOppositeEdgeAndFadeIn) {
    DS_FlowConstructor flow;
    Prepare(flow, 90, 100);  // up
    auto& top = flow.edges[DS_FlowConstructor::kTop];
    top.fadeOut.value = 500, top.fadeIn.value = 500, top.minWait.value = 1000,
    top.maxWait.value = 1000;
    auto object = Make(flow);
    Particle& p = object->particles[0];
    p.position = {500, 5, 0};  // half height 10: gone at the update of t = 0.2
    float t = 0;
    Run(*object, t, 0.25f);
    EXPECT_EQ(p.edge, DS_FlowConstructor::kTop);
    EXPECT_FLOAT_EQ(p.pulse, 0.88f);  // fading while it moves on, two turns of 30 ms so far
    EXPECT_LT(p.position.y, -15.0f);
    Run(*object, t, 0.5f);  // faded out over 0.5: stops where it is
    EXPECT_FLOAT_EQ(p.pulse, 0.0f);
    EXPECT_TRUE(p.stopped);
    Run(*object, t, 0.05f);  // moved just below the bottom edge
    EXPECT_TRUE(p.reappearing);
    EXPECT_FLOAT_EQ(p.position.y, 600 + 10 - 1);
    Run(*object, t, 0.9f);  // waits a unit
    EXPECT_FLOAT_EQ(p.position.y, 609.0f);
    EXPECT_FLOAT_EQ(p.pulse, 0.0f);
    Run(*object, t, 0.3f);  // fading in while moving
    EXPECT_LT(p.position.y, 609.0f);
    EXPECT_GT(p.pulse, 0.0f);
    Run(*object, t, 0.6f);
    EXPECT_FLOAT_EQ(p.pulse, 1.0f);
    EXPECT_EQ(p.edge, -1);
    EXPECT_FALSE(p.reappearing);
}

TEST_F(Flow, BounceAndWaitOutsideReverseTheMotion) {
    {
        DS_FlowConstructor flow;
        Prepare(flow, 180, 100);  // left
        flow.edges[DS_FlowConstructor::kLeft].mode.value = DS_BoundControl::kBounce;
        auto object = Make(flow);
        Particle& p = object->particles[0];
        p.position = {15, 300, 0};  // half width 10: touches after 0.05
        float t = 0;
        Run(*object, t, 0.1f);
        EXPECT_EQ(p.motion.x, -1.0f);
        EXPECT_EQ(p.edge, DS_FlowConstructor::kLeft);
        p.position.x = 3;  // still held: placed at L + hw + 1
        Run(*object, t, 0.05f);
        EXPECT_FLOAT_EQ(p.position.x, 11.0f);
        Run(*object, t, 0.5f);
        EXPECT_EQ(p.edge, -1);
        EXPECT_GT(p.position.x, 50.0f);  // on its way back to the right
    }
    {
        DS_FlowConstructor flow;
        Prepare(flow, 0, 100);  // right
        auto& right = flow.edges[DS_FlowConstructor::kRight];
        right.mode.value = DS_BoundControl::kWaitAndReturn;
        right.minWait.value = right.maxWait.value = 500;
        auto object = Make(flow);
        Particle& p = object->particles[0];
        p.position = {995, 300, 0};
        float t = 0;
        Run(*object, t, 0.2f);
        EXPECT_TRUE(p.stopped);
        EXPECT_EQ(p.motion.x, -1.0f);
        EXPECT_GT(p.position.x, 1010.0f);
        Run(*object, t, 0.1f);
        EXPECT_FLOAT_EQ(p.position.x, 1009.0f);  // waits just outside: R + hw - 1
        Run(*object, t, 0.3f);
        EXPECT_FLOAT_EQ(p.position.x, 1009.0f);
        Run(*object, t, 0.5f);
        EXPECT_FALSE(p.stopped);
        EXPECT_LT(p.position.x, 1000.0f);  // came back reversed
    }
}

TEST_F(Flow, DefaultRainKeepsFallingThroughTheArea) {
    // The rain's edge rules fade on their own value: a drop that leaves at the bottom comes
    // back at the top while its twinkle goes on.
    DS_RainConstructor rain;
    rain.count.value = 200;
    rain.size.value = 20;
    rain.pulseRate = 0.5f;
    auto object = Make(rain);
    EXPECT_FLOAT_EQ(object->particles[0].right.x, 1.0f);  // upright drops, turned along the fall
    EXPECT_NEAR(object->particles[0].up.y, 1.0f, 1e-6);
    float t = 0;
    for (int second = 0; second < 5; ++second) {
        Run(*object, t, 1.0f, 1 / 30.0f);
        int inside = 0;
        for (const auto& p : object->particles) inside += p.position.y > 0 && p.position.y < 600;
        EXPECT_GT(inside, 100) << "second " << second;
    }
    int twinkling = 0;
    for (const auto& p : object->particles) twinkling += p.pulse > 0 && p.pulse < 1;
    EXPECT_GT(twinkling, 100);
}

TEST_F(Flow, RainDropsTurnAlongTheFallOfTheCurrentDirection) {
    // A drop's axes are the direction's axes turned by the tilt, bit for bit, for whatever
    // direction the layer has when the drop is spawned (one description, several directions).
    DS_RainConstructor rain;
    rain.count.value = 3;
    rain.size.value = 20;
    for (unsigned direction : {270u, 200u, 45u, 270u}) {
        SCOPED_TRACE(direction);
        rain.direction.SetValue(direction);
        D3DXVECTOR3 right{1, 0, 0}, up{0, 1, 0};
        D3DXVec3TransformNormal(&right, &right, &rain.directionMatrix);
        D3DXVec3TransformNormal(&up, &up, &rain.directionMatrix);
        D3DXVec3TransformNormal(&right, &right, &rain.tilt);
        D3DXVec3TransformNormal(&up, &up, &rain.tilt);
        auto object = Make(rain);
        for (const auto& p : object->particles) {
            EXPECT_EQ(std::memcmp(&p.right, &right, sizeof right), 0);
            EXPECT_EQ(std::memcmp(&p.up, &up, sizeof up), 0);
        }
    }
    rain.orientation.value = DS_FlowConstructor::kUpright;
    auto upright = Make(rain);
    EXPECT_EQ(upright->particles[0].right.x, 1.0f);
    EXPECT_EQ(upright->particles[0].up.y, 1.0f);
}

TEST_F(Flow, RainIsAsDenseAtEveryFramePeriod) {
    // A drop takes the same time from leaving the area to falling into it again whatever the
    // frame period, so the share of drops seen does not depend on the frame rate.
    std::vector<double> shares;
    for (const double dt : {0.01, 0.03, 0.06}) {
        SCOPED_TRACE(dt);
        ds_srand(7);
        DS_RainConstructor rain;
        rain.count.value = 300;
        rain.size.value = 20;
        auto object = Make(rain);
        double seen = 0;
        int samples = 0;
        for (double t = dt; t < 12.0; t += dt) {
            object->Update(t);
            if (t < 2.0) continue;
            ++samples;
            for (const auto& p : object->particles)
                seen += p.edgeFade > 0 && p.position.y > 0 && p.position.y < 600;
        }
        shares.push_back(seen / (samples * 300.0));
    }
    // What is left is where a drop is seen to leave and to come back, within a frame's fall
    // (counted in frames, the share went from about 0.86 at 10 ms frames to 0.5 at 60 ms).
    EXPECT_NEAR(shares[0], shares[1], 0.06);
    EXPECT_NEAR(shares[2], shares[1], 0.06);
}

// ---- records ----

TEST(FlowRecord, LayoutFollowsTheVersion) {
    DS_FlowConstructor written;
    written.direction.value = 45;
    written.driftAmplitude.SetValue(3);
    written.driftRate.SetValue(8);
    written.flowSpeed = 75;
    written.orientation.value = 7;
    written.edges[3].mode.value = 2;
    written.edges[3].maxWait.value = 900;
    written.count.value = 12;
    struct Case {
        int32_t version;
        int orientation, rightMode;
    } const cases[] = {{1, 0, 0}, {2, 1, 0}, {3, 7, 0}, {4, 7, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        size_t left = 1;
        auto layer = test::ReadLayer(test::WriteRecord(written, c.version), left);
        EXPECT_EQ(left, 0u);
        auto* flow = dynamic_cast<DS_FlowConstructor*>(layer.get());
        ASSERT_NE(flow, nullptr);
        EXPECT_EQ(flow->direction.value, 45u);
        EXPECT_FLOAT_EQ(flow->driftAmplitude.result, 9.0f);
        EXPECT_FLOAT_EQ(flow->driftRate.result, 2.0f);
        EXPECT_FLOAT_EQ(flow->flowSpeed, 75.0f);
        EXPECT_EQ(flow->orientation.value, c.orientation);
        EXPECT_EQ(flow->edges[3].mode.value, c.rightMode);
        EXPECT_EQ(flow->count.value, 12u);
    }
    // Written back in the newest version, byte for byte.
    size_t left = 0;
    const Bytes newest = test::WriteRecord(written, 4);
    auto layer = test::ReadLayer(newest, left);
    ByteSink sink;
    DS_IOF_W<ByteSink> archive(&sink);
    layer->Save(archive);
    EXPECT_EQ(sink.Take(), newest);
}

TEST(FlowRecord, RainReadsOverItsDefaultsAndLoadingRecomputesTheDirection) {
    DS_FlowConstructor oldFlow;
    oldFlow.flowSpeed = 500;
    oldFlow.direction.value = 270;
    // "DS_RainConstructor" 1, then a version-1 flow record.
    ByteSink sink;
    DS_IOF_W<ByteSink> archive(&sink);
    ds_string name = u"DS_RainConstructor";
    int32_t version = 1;
    archive.WriteString(&name);
    archive.WriteInt(&version);
    const Bytes flowBytes = test::WriteRecord(oldFlow, 1);
    Bytes bytes = sink.Take();
    bytes.insert(bytes.end(), flowBytes.begin(), flowBytes.end());
    size_t left = 1;
    auto layer = test::ReadLayer(bytes, left);
    EXPECT_EQ(left, 0u);
    auto* rain = dynamic_cast<DS_RainConstructor*>(layer.get());
    ASSERT_NE(rain, nullptr);
    EXPECT_EQ(rain->orientation.value, DS_FlowConstructor::kAlongFlow);
    EXPECT_FLOAT_EQ(rain->flowSpeed, 500.0f);
    EXPECT_FLOAT_EQ(rain->scaleMin, 1.0f);  // the sprite record was read too
    // The vectors follow the speed read, on the item read and on its clone.
    auto copy = CloneOf(*rain);
    for (const DS_FlowConstructor* flow : std::initializer_list<const DS_FlowConstructor*>{rain, copy.get()}) {
        EXPECT_NEAR(flow->along.x, 0, 1e-3);
        EXPECT_NEAR(flow->along.y, 500, 1e-3);
    }
}

}  // namespace
}  // namespace lumetra
