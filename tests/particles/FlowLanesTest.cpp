// Flows run their frames on lanes (one array a field) with a straight pass for free
// particles: the quads, the records and the random numbers drawn must be exactly those of
// the rules run one particle at a time through the table, for every edge behaviour and
// orientation, with respawns, new drifts and frames of several edge turns.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "ParticleSupport.h"
#include "particles/FlowConstructor.h"

namespace lumetra {
namespace {

// One frame as the rules ran before the lanes: every particle's step through the table, its
// quad written as soon as it has moved.
void FrameOneByOne(DS_SpriteArrayObj& object, double t) {
    DS_ParticleSystemCtrl& c = object.Controller();
    c.TimeStep(t);
    ParticleQuads quads;
    if (object.BeginQuads(quads)) {
        c.DS_ParticleSystemCtrl::UpdateParticles(object.particles.Records(), &quads);
        object.EndQuads();
    }
}

struct Played {
    std::vector<std::vector<DX_V::PCT>> frames;  // the vertex buffer after every frame
    std::vector<Particle> records;
    int nextRandom = 0;  // the sequence's next number after the run
};

class FlowLanes : public test::ParticleFixture {
protected:
    // `turnAt` turns the flow halfway (every drop spawned after it has other axes).
    Played Play(DS_FlowConstructor& layer, bool oneByOne, unsigned turnAt = 0) {
        ds_srand(11);
        auto object = Make(layer);
        Played run;
        // A long first frame (several edge turns), then frames of 10 to 60 ms.
        double t = 0.25;
        for (int frame = 0; frame < 240; ++frame) {
            if (turnAt != 0 && frame == 120) {
                static_cast<DS_FlowConstructor&>(object->Controller()).direction.SetValue(turnAt);
            }
            if (oneByOne) {
                FrameOneByOne(*object, t);
            } else {
                object->Update(t);
            }
            run.frames.push_back(Vertices(*object));
            t += 0.01 + 0.01 * (frame % 6);
        }
        run.records.assign(object->particles.begin(), object->particles.end());
        run.nextRandom = ds_rand();
        return run;
    }
};

void ExpectSameRecord(const Particle& a, const Particle& b) {
    EXPECT_EQ(std::memcmp(&a.position, &b.position, sizeof a.position), 0);
    EXPECT_EQ(std::memcmp(&a.right, &b.right, sizeof a.right), 0);
    EXPECT_EQ(std::memcmp(&a.up, &b.up, sizeof a.up), 0);
    EXPECT_EQ(std::memcmp(&a.pulse, &b.pulse, sizeof a.pulse), 0);
    EXPECT_EQ(std::memcmp(&a.edgeFade, &b.edgeFade, sizeof a.edgeFade), 0);
    EXPECT_EQ(std::memcmp(&a.edgeClock, &b.edgeClock, sizeof a.edgeClock), 0);
    EXPECT_EQ(a.velocity.z, b.velocity.z);
    EXPECT_EQ(a.colour, b.colour);
    EXPECT_EQ(a.edge, b.edge);
    EXPECT_EQ(a.stopped, b.stopped);
    EXPECT_EQ(a.reappearing, b.reappearing);
}

TEST_F(FlowLanes, SameQuadsRecordsAndRandomNumbersAsOneParticleAtATime) {
    using Setup = std::function<void(DS_FlowConstructor&)>;
    const auto edges = [](DS_FlowConstructor& f) {
        auto& bottom = f.edges[DS_FlowConstructor::kBottom];
        bottom.fadeOut.value = 90, bottom.fadeIn.value = 120;
        bottom.minWait.value = 20, bottom.maxWait.value = 200;
        f.edges[DS_FlowConstructor::kLeft].mode.value = DS_BoundControl::kBounce;
        auto& right = f.edges[DS_FlowConstructor::kRight];
        right.mode.value = DS_BoundControl::kWaitAndReturn;
        right.minWait.value = 50, right.maxWait.value = 300;
    };
    struct Case {
        const char* name;
        bool rain;
        Setup setup;
        unsigned turnAt = 0;
    } const cases[] = {
        {"default rain", true, [](DS_FlowConstructor&) {}},
        {"rain turned while it falls", true, [](DS_FlowConstructor&) {}, 240},
        {"rain with every edge and a drift", true,
         [&](DS_FlowConstructor& f) {
             edges(f);
             f.direction.SetValue(250);
             f.driftAmplitude.SetValue(20);
             f.driftRate.SetValue(8);
         }},
        {"mirrored flow", false,
         [&](DS_FlowConstructor& f) {
             edges(f);
             f.flowSpeed = 300;
             f.direction.SetValue(200);
             f.orientation.value = DS_FlowConstructor::kMirroredByX;
             f.driftAmplitude.SetValue(30);
             f.driftRate.SetValue(8);
         }},
        {"flipped flow in a part of the picture", false,
         [&](DS_FlowConstructor& f) {
             edges(f);
             f.flowSpeed = 400;
             f.direction.SetValue(100);
             f.orientation.value = DS_FlowConstructor::kFlippedByY;
             f.x0 = 0.2f, f.x1 = 0.7f, f.y0 = 0.1f, f.y1 = 0.5f;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DS_RainConstructor rain;
        DS_FlowConstructor flow;
        DS_FlowConstructor& layer = c.rain ? rain : flow;
        layer.count.value = 300;
        layer.size.value = 20;
        layer.pulseRate = 0.8f;
        layer.pulseMin = 0.2f;
        c.setup(layer);
        const Played lanes = Play(layer, false, c.turnAt);
        const Played oneByOne = Play(layer, true, c.turnAt);
        ASSERT_EQ(lanes.frames.size(), oneByOne.frames.size());
        for (size_t frame = 0; frame < lanes.frames.size(); ++frame) {
            const auto& a = lanes.frames[frame];
            const auto& b = oneByOne.frames[frame];
            ASSERT_EQ(a.size(), b.size());
            ASSERT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(DX_V::PCT)), 0)
                << "frame " << frame;
        }
        ASSERT_EQ(lanes.records.size(), oneByOne.records.size());
        for (size_t i = 0; i < lanes.records.size(); ++i) {
            SCOPED_TRACE(i);
            ExpectSameRecord(lanes.records[i], oneByOne.records[i]);
        }
        EXPECT_EQ(lanes.nextRandom, oneByOne.nextRandom);
    }
}

TEST_F(FlowLanes, RecordsReadBetweenFramesFollowTheLanesAndEditsAreTakenUp) {
    DS_RainConstructor rain;
    rain.count.value = 40;
    rain.size.value = 20;
    auto object = Make(rain);
    object->Update(0.03);
    object->Update(0.06);  // two frames on the lanes alone
    Particle& p = object->particles[5];
    const float y = p.position.y;
    object->Update(0.09);
    EXPECT_NE(p.position.y, y);  // the held record moved with the frame
    p.position = {-5000, -5000, 0};  // far outside: its edge takes it
    object->Update(0.12);
    EXPECT_EQ(p.edge, DS_FlowConstructor::kTop);
    // Texture ranges and axes of one particle of a block where all were the same.
    p.uRange[0] = 0.25f, p.uRange[1] = 0.75f;
    p.right = {0, 1, 0}, p.up = {-1, 0, 0};
    const float x = p.position.x, hw = p.halfWidth, hh = p.halfHeight;
    object->Update(0.13);
    const std::vector<DX_V::PCT> quads = Vertices(*object);
    EXPECT_EQ(quads[4 * 5 + 1].u, 0.25f);
    EXPECT_EQ(quads[4 * 5 + 2].u, 0.75f);
    EXPECT_FLOAT_EQ(quads[4 * 5 + 1].x, x + hh);  // the turned quad's top left corner
    EXPECT_FLOAT_EQ(quads[4 * 5 + 1].y, p.position.y - hw);
    EXPECT_EQ(quads[4 * 6 + 1].u, 0.0f);
    EXPECT_EQ(quads[4 * 6 + 2].u, 1.0f);
    // A grown count keeps the lanes' work and adds particles that move too.
    object->Controller().count.SetValue(60);
    object->Update(0.15);
    ASSERT_EQ(object->particles.size(), 60u);
    EXPECT_EQ(object->particles[5].edge, DS_FlowConstructor::kTop);
}

}  // namespace
}  // namespace lumetra
