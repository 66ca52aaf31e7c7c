// Fish, birds and ghosts: courses within the speeds, facing the way they swim, turning at
// the area's edges, changes of course once a second of slide time, the bird's speed floor
// and the ghost's fade and reappearance.

#include <gtest/gtest.h>

#include <cmath>

#include "ParticleSupport.h"
#include "particles/FishConstructor.h"

namespace lumetra {
namespace {

class Creatures : public test::ParticleFixture {
protected:
    // Updates the layer in frames of dt seconds of slide time until `seconds` have passed.
    template <class Each>
    static void Run(DS_SpriteArrayObj& object, double& t, double seconds, double dt, Each&& each) {
        for (const double end = t + seconds; t < end - 1e-9;) {
            t += dt;
            object.Update(t);
            each();
        }
    }
    static void Run(DS_SpriteArrayObj& object, double& t, double seconds, double dt = 0.05) {
        Run(object, t, seconds, dt, [] {});
    }
    // One sprite 20 × 20 at a place and on a course of our choosing, with no change of
    // course in sight.
    static Particle& Hold(DS_SpriteArrayObj& object, D3DXVECTOR3 at, float vx, float vy) {
        Particle& p = object.particles[0];
        p.position = at;
        p.velocity = {vx, vy, 0};
        p.halfWidth = vx < 0 ? -10.0f : 10.0f;
        p.halfHeight = 10;
        p.lastChange = 1e30;
        return p;
    }
};

TEST_F(Creatures, SpawnedWithinTheSpeedsFacingTheirCourse) {
    DS_FishConstructor fish;
    fish.count.value = 200;
    fish.size.value = 20;
    fish.maxSpeedX = 30, fish.maxSpeedY = 20;
    fish.x0 = 0.25f, fish.x1 = 0.75f;
    auto object = Make(fish);
    int left = 0;
    for (const Particle& p : object->particles) {
        EXPECT_LE(std::fabs(p.velocity.x), 30.0f);
        EXPECT_LE(std::fabs(p.velocity.y), 20.0f);
        EXPECT_EQ(p.velocity.x < 0, p.halfWidth < 0) << p.velocity.x;  // mirrored when swimming left
        EXPECT_GE(p.position.x, 250.0f);
        EXPECT_LE(p.position.x, 750.0f);
        left += p.velocity.x < 0;
    }
    EXPECT_GT(left, 60);
    EXPECT_LT(left, 140);
}

TEST_F(Creatures, TurnSidewaysOnceWhollyOutAndAtTheTopAsSoonAsTheyTouch) {
    DS_FishConstructor fish;
    fish.count.value = 1;
    auto object = Make(fish);
    Particle& p = Hold(*object, {980, 300, 0}, 100, 0);  // 5 pixels a frame to the right
    double t = 0;
    // Its left side passes the right edge (1000) once x > 1010.
    while (p.position.x <= 1010) {
        EXPECT_GT(p.velocity.x, 0) << p.position.x;
        EXPECT_GT(p.halfWidth, 0);
        Run(*object, t, 0.05);
    }
    EXPECT_LT(p.velocity.x, 0);
    EXPECT_LT(p.halfWidth, 0);  // faces left now
    // The same on the left.
    Hold(*object, {20, 300, 0}, -100, 0);
    while (p.position.x >= -10) Run(*object, t, 0.05);
    EXPECT_GT(p.velocity.x, 0);
    EXPECT_GT(p.halfWidth, 0);
    // At the top it turns down as soon as its top crosses the edge: y − 10 < 0.
    Hold(*object, {500, 20, 0}, 0, -100);
    Run(*object, t, 0.05);  // y 15
    Run(*object, t, 0.05);  // y 10: touching, not crossing
    EXPECT_LT(p.velocity.y, 0);
    Run(*object, t, 0.05);  // y 5
    EXPECT_GT(p.velocity.y, 0);
    // And at the bottom it turns up.
    Hold(*object, {500, 585, 0}, 0, 100);
    Run(*object, t, 0.1);
    EXPECT_LT(p.velocity.y, 0);
}

TEST_F(Creatures, CourseChangesAtMostOnceASecondOfSlideTimeWhateverTheSpeed) {
    for (const unsigned speed : {50u, 100u}) {
        SCOPED_TRACE(speed);
        DS_FishConstructor fish;
        fish.count.value = 100;
        fish.speed.SetValue(speed);
        fish.x0 = -100, fish.x1 = 100, fish.y0 = -100, fish.y1 = 100;  // no edge in reach
        auto object = Make(fish);
        std::vector<D3DXVECTOR3> course;
        std::vector<double> changedAt(object->particles.size(), -10);
        for (Particle& p : object->particles) {
            p.position = {500, 300, 0};  // far from every edge
            course.push_back(p.velocity);
        }
        double t = 0;
        int changes = 0;
        Run(*object, t, 5.0, 1 / 60.0, [&] {
            for (size_t i = 0; i < course.size(); ++i) {
                const Particle& p = object->particles[i];
                if (p.velocity == course[i]) continue;
                EXPECT_GT(t - changedAt[i], 1.0) << i;
                // The horizontal heading is kept.
                EXPECT_EQ(std::signbit(p.velocity.x), std::signbit(course[i].x));
                EXPECT_LE(std::fabs(p.velocity.x), 80.0f);
                changedAt[i] = t;
                course[i] = p.velocity;
                ++changes;
            }
        });
        // Four chances of one half each for 100 fish.
        EXPECT_GT(changes, 120);
        EXPECT_LE(changes, 400);
    }
}

TEST_F(Creatures, BirdsStretchSlowCoursesIntoTheUpperSpeeds) {
    struct Case {
        float vx, vy;
        float wantVy;
    } const cases[] = {
        {-70, -10, -(35 + 10 * 0.3f / 0.7f)},  // a slow descent stretched
        {70, 40, 40},                         // fast enough: kept
        {10, 0, 35},                          // level flight climbs at 0.7 of the maximum
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vy);
        DS_BirdConstructor bird;
        bird.count.value = 1;
        bird.speed.SetValue(0);  // the rules run, nothing moves
        auto object = Make(bird);
        Particle& p = Hold(*object, {500, 300, 0}, c.vx, c.vy);
        object->Update(0.05);
        EXPECT_NEAR(p.velocity.y, c.wantVy, 1e-3);
        if (std::fabs(c.vx) >= 56) {
            EXPECT_EQ(p.velocity.x, c.vx);
        } else {
            EXPECT_GE(std::fabs(p.velocity.x), 56.0f);
            EXPECT_LE(std::fabs(p.velocity.x), 80.0f);
            EXPECT_EQ(std::signbit(p.velocity.x), std::signbit(c.vx));
        }
    }
    // A flock never hovers, through turns and changes of course.
    DS_BirdConstructor bird;
    bird.count.value = 100;
    bird.size.value = 20;
    auto object = Make(bird);
    double t = 0;
    Run(*object, t, 6.0, 1 / 30.0, [&] {
        for (const Particle& p : object->particles) {
            ASSERT_GE(std::fabs(p.velocity.x), 0.7f * 80 - 1e-3f);
            ASSERT_GE(std::fabs(p.velocity.y), 0.7f * 50 - 1e-3f);
        }
    });
}

TEST_F(Creatures, AGhostFadesOutInAboutOneAndAHalfUnitsAndReappearsElsewhere) {
    DS_GhostConstructor ghost;  // pulse rate 0.66 between 0 and 1
    ghost.count.value = 1;
    ghost.x0 = 0.4f, ghost.x1 = 0.6f;  // no edge in reach for a while
    auto object = Make(ghost);
    Particle& p = Hold(*object, {500, 300, 0}, 1, 0);
    p.pulse = 1;
    p.pulseStep = -0.66f;
    double t = 0;
    double respawnedAt = -1;
    Run(*object, t, 2.0, 0.01, [&] {
        if (respawnedAt < 0 && std::fabs(p.position.x - 500) > 3) respawnedAt = t;
    });
    EXPECT_NEAR(respawnedAt, 1 / 0.66, 0.03);
    EXPECT_GT(p.pulseStep, 0);  // fading in again
    EXPECT_LT(p.pulse, 0.4f);
    EXPECT_EQ(p.colour >> 24, static_cast<uint32_t>(127 * p.pulse));
}

}  // namespace
}  // namespace lumetra
