// Fog, lightning flashes, god rays and sparkles: the fog's turn per frame and its turn back
// by the centre, the bolt's strike inside the area and its flicker timing, the ray's slant,
// the sparkle's size with its brightness.

#include <gtest/gtest.h>

#include <cmath>

#include "ParticleSupport.h"
#include "particles/Atmosphere.h"

namespace lumetra {
namespace {

class Atmosphere : public test::ParticleFixture {
protected:
    template <class Each>
    static void Run(DS_SpriteArrayObj& object, double& t, double seconds, double dt, Each&& each) {
        for (const double end = t + seconds; t < end - 1e-9;) {
            t += dt;
            object.Update(t);
            each();
        }
    }
};

TEST_F(Atmosphere, FogTurnsByItsOwnAngleEveryFrameDrawn) {
    for (const int fps : {60, 30}) {
        SCOPED_TRACE(fps);
        DS_FogConstructor fog;
        fog.x0 = -10, fog.x1 = 10, fog.y0 = -10, fog.y1 = 10;
        auto object = Make(fog);
        Particle& p = object->particles[0];
        p.motion = {std::cos(0.004f), std::sin(0.004f), 0};
        p.right = {1, 0, 0}, p.up = {0, 1, 0};
        double t = 0;
        Run(*object, t, 1.0, 1.0 / fps, [] {});
        EXPECT_NEAR(std::atan2(p.right.y, p.right.x), 0.004 * fps, 1e-4);
        EXPECT_NEAR(std::atan2(-p.up.x, p.up.y), 0.004 * fps, 1e-4);
    }
    // Days of turning keep the patch its size.
    DS_FogConstructor fog;
    auto object = Make(fog);
    Particle& p = object->particles[0];
    p.motion = {std::cos(0.004f), std::sin(0.004f), 0};
    fog.speed.SetValue(0);
    for (int i = 0; i < 200000; ++i) fog.UpdateParticle(p);
    EXPECT_NEAR(std::hypot(p.right.x, p.right.y), 1.0, 1e-5);
    EXPECT_NEAR(std::hypot(p.up.x, p.up.y), 1.0, 1e-5);
}

TEST_F(Atmosphere, FogTurnsBackOnceItsCentreIsOutAndBreathesWithoutRespawning) {
    DS_FogConstructor fog;  // pulse between 0.2 and 1
    fog.count.value = 1;
    fog.size.value = 200;
    fog.pulseRate = 2;
    auto object = Make(fog);
    Particle& p = object->particles[0];
    p.position = {990, 300, 0};
    p.velocity = {400, 0, 0};  // 20 pixels a frame
    double t = 0;
    Run(*object, t, 0.05, 0.05, [] {});
    EXPECT_FLOAT_EQ(p.position.x, 1010);  // sticking out by far more than its half width
    EXPECT_LT(p.velocity.x, 0);
    p.velocity = {0, 0, 0};
    Run(*object, t, 5, 0.05, [&] {
        EXPECT_FLOAT_EQ(p.position.x, 1010);  // never placed anew
        EXPECT_GE(p.pulse, 0.2f);
        EXPECT_LE(p.pulse, 1.0f);
    });
}

TEST_F(Atmosphere, ABoltStrikesInsideTheAreaFlickersAndRestsAUnitInTheDark) {
    DS_LightingConstructor lightning;
    lightning.count.value = 100;
    lightning.size.value = 100;
    lightning.x0 = 0.2f, lightning.x1 = 0.8f;  // 200 to 800
    auto object = Make(lightning);
    for (const Particle& p : object->particles) {
        EXPECT_GE(p.position.x - 50, 200.0f);
        EXPECT_LE(p.position.x + 50, 800.0f);
        EXPECT_GE(p.position.y - 50, 0.0f);
        EXPECT_LE(p.position.y + 50, 600.0f);
        EXPECT_EQ(p.pulse, 0.0f);  // dark until it strikes
    }
    const size_t n = object->particles.size();
    std::vector<float> before(n, 0);
    std::vector<double> darkSince(n, 0), litAt(n, -1);
    int strikes = 0, flickers = 0;
    double t = 0;
    Run(*object, t, 12.0, 0.01, [&] {
        for (size_t i = 0; i < n; ++i) {
            const Particle& p = object->particles[i];
            ASSERT_GE(p.pulse, 0.0f);
            ASSERT_LE(p.pulse, 1.0f);
            if (p.pulse == 1.0f && before[i] == 0) {  // a strike, a unit after going dark
                EXPECT_GT(t - darkSince[i], 1.0) << i;
                EXPECT_GE(p.position.x - 50, 200.0f);
                EXPECT_LE(p.position.x + 50, 800.0f);
                litAt[i] = t;
                ++strikes;
            } else if (p.pulse == 1.0f && before[i] > 0) {  // a flicker while lit
                EXPECT_GT(t - litAt[i], 0.15 - 1e-6) << i;
                litAt[i] = t;
                ++flickers;
            } else if (p.pulse == 0 && before[i] > 0) {
                // Faded within 1/6 unit of the last time it lit up.
                EXPECT_LE(t - litAt[i], 1 / 6.0 + 0.011) << i;
                darkSince[i] = t;
            }
            before[i] = p.pulse;
        }
    });
    EXPECT_GT(strikes, 200);
    EXPECT_GT(flickers, 20);
    // Colour follows the pulse: additive bolts are invisible while dark.
    for (const Particle& p : object->particles) {
        EXPECT_EQ(p.colour >> 24, static_cast<uint32_t>(255 * p.pulse));
    }
}

TEST_F(Atmosphere, ABoltWiderThanTheAreaIsPlacedBetweenTheCrossedBounds) {
    DS_LightingConstructor lightning;
    lightning.count.value = 50;
    lightning.size.value = 800;  // half width 400 in an area 200 wide
    lightning.x0 = 0.4f, lightning.x1 = 0.6f;
    auto object = Make(lightning);
    for (const Particle& p : object->particles) {
        EXPECT_GE(p.position.x, 600 - 400);
        EXPECT_LE(p.position.x, 400 + 400);
    }
}

TEST_F(Atmosphere, RaysSlantByTheirTiltAndStandThePictureHigh) {
    struct Case {
        unsigned tilt;
        float slant;
    } const cases[] = {
        {90, 0}, {270, 0}, {80, -0.17633f}, {100, 0.17633f},
        // Lying flat would be an infinite slant: held to a lean of 89°.
        {0, -57.29f}, {180, -57.29f}, {360, 57.29f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tilt);
        EXPECT_NEAR(DS_GodRayConstructor::Slant(c.tilt), c.slant, 0.01f);
    }
    EXPECT_TRUE(std::isfinite(DS_GodRayConstructor::Slant(4000000000u)));
    DS_GodRayConstructor rays;
    rays.count.value = 20;
    rays.size.value = 30;
    auto object = Make(rays);
    for (const Particle& p : object->particles) {
        EXPECT_FLOAT_EQ(p.halfHeight, 300);
        EXPECT_FLOAT_EQ(p.halfWidth, 15);
        EXPECT_FLOAT_EQ(p.position.y, 300);
        EXPECT_NEAR(p.up.x, -0.17633f, 1e-4);
        EXPECT_LE(std::fabs(p.velocity.x), 10.0f);
    }
}

TEST_F(Atmosphere, SparklesGrowWithTheirBrightness) {
    struct Case {
        float pulse, halfWidth, halfHeight;
    } const cases[] = {{0, 20, 20}, {0.5f, 30, 27.5f}, {1, 40, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pulse);
        DS_SparkleConstructor sparkle;
        sparkle.size.value = 80;  // b = 40 at scale 1
        sparkle.speed.SetValue(0);
        auto object = Make(sparkle);
        Particle& p = object->particles[0];
        p.pulse = c.pulse;
        object->Update(0.05);
        EXPECT_FLOAT_EQ(p.halfWidth, c.halfWidth);
        EXPECT_FLOAT_EQ(p.halfHeight, c.halfHeight);
    }
}

}  // namespace
}  // namespace lumetra
