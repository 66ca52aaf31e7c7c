// Static objects, flowers, discharge sprites and grass: the rotated bounding box, first
// placement, the sway about the sprite's foot, the random different strip cell and the
// wave through a field of blades.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

#include "ParticleSupport.h"
#include "params/ControlSet.h"
#include "particles/StaticSprites.h"

namespace lumetra {
namespace {

constexpr float kDegrees = 180 / std::numbers::pi_v<float>;

class Sway : public test::ParticleFixture {
protected:
    static void Run(DS_SpriteArrayObj& object, double& t, double seconds, double dt = 0.05) {
        for (const double end = t + seconds; t < end - 1e-9;) {
            t += dt;
            object.Update(t);
        }
    }
    // The middle of the quad's lower edge: where the sprite stands.
    static D3DXVECTOR3 Foot(const Particle& p) {
        return {p.position.x + p.halfHeight * p.up.x, p.position.y + p.halfHeight * p.up.y, 0};
    }
    // The lean of the up axis from the rotated upright, in degrees.
    static float Lean(const Particle& p) {
        return std::atan2(p.up.x * p.right.x + p.up.y * p.right.y,
                          p.up.y * p.right.x - p.up.x * p.right.y) * kDegrees;
    }
};

TEST_F(Sway, TheBoxBoundsTheTurnedSprite) {
    struct Case {
        unsigned rotation;
        int left, right, top, bottom;
    } const cases[] = {
        {0, 380, 420, 290, 310},
        {90, 390, 410, 280, 320},  // turned on its side (to within the conversion toward 0)
        {180, 380, 420, 290, 310},
        {45, 378, 421, 278, 321},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rotation);
        DS_StatObjConstructor stat;
        stat.size.value = 40;
        stat.rotation.value = c.rotation;
        stat.rectangle.extra1.value = 400, stat.rectangle.extra2.value = 300;
        // The box is set through the parameters, so whatever watches them hears of it.
        struct Watch {
            std::vector<int> seen;
            void Left(int v) { seen.push_back(v); }
            ControlSet<Watch> controls{this};
        } watch;
        watch.controls.BindValue(&Watch::Left, stat.rectangle.left);
        Particle p;
        p.aspect = 0.5f;  // 40 × 20
        stat.Spawn(p);
        ASSERT_EQ(watch.seen.size(), 2u);  // when bound, then when placed
        EXPECT_EQ(watch.seen.back(), stat.rectangle.left.value);
        EXPECT_FLOAT_EQ(p.halfWidth, 20);
        EXPECT_FLOAT_EQ(p.halfHeight, 10);
        EXPECT_EQ(p.position, (D3DXVECTOR3{400, 300, 0}));
        EXPECT_NEAR(stat.rectangle.left.value, c.left, 1);
        EXPECT_NEAR(stat.rectangle.right.value, c.right, 1);
        EXPECT_NEAR(stat.rectangle.top.value, c.top, 1);
        EXPECT_NEAR(stat.rectangle.bottom.value, c.bottom, 1);
        // Turned counter-clockwise on screen by the rotation (the angle negated as a float).
        EXPECT_NEAR(std::atan2(p.right.y, p.right.x) * kDegrees,
                    c.rotation == 180 ? 180.0f : -static_cast<float>(c.rotation), 1e-3);
    }
}

TEST_F(Sway, OnlyALayerNotYetPlacedIsCentredAndItsBoxMarksHitsAndCorners) {
    for (const bool fresh : {true, false}) {
        SCOPED_TRACE(fresh);
        DS_StatObjConstructor stat;
        stat.size.value = 40;
        stat.rectangle.extra1.value = 123, stat.rectangle.extra2.value = 45;
        stat.fresh = fresh;
        auto object = Make(stat);
        EXPECT_TRUE(object->plain);
        EXPECT_TRUE(stat.fresh);
        const auto& copy = static_cast<const DS_StatObjConstructor&>(object->Controller());
        const D3DXVECTOR3 at = fresh ? D3DXVECTOR3{123, 45, 0} : D3DXVECTOR3{500, 300, 0};
        EXPECT_EQ(object->particles[0].position, at);
        EXPECT_EQ(copy.rectangle.left.value, static_cast<int>(at.x) - 20);
        const Quad corners = copy.CornerQuad();
        EXPECT_FLOAT_EQ(corners[0].x, at.x - 20);  // left, bottom
        EXPECT_FLOAT_EQ(corners[0].y, at.y + 20);
        EXPECT_FLOAT_EQ(corners[3].x, at.x + 20);  // right, top
        EXPECT_FLOAT_EQ(corners[3].y, at.y - 20);
    }
}

TEST_F(Sway, AFlowerLeansAtMostItsSwayAboutAFootThatStaysPut) {
    for (const unsigned rotation : {0u, 30u}) {
        SCOPED_TRACE(rotation);
        DS_FlowerConstructor flower;  // sway 1.5
        flower.size.value = 100;
        flower.rotation.value = rotation;
        flower.rectangle.extra1.value = 400, flower.rectangle.extra2.value = 300;
        auto object = Make(flower);
        const Particle& p = object->particles[0];
        const D3DXVECTOR3 foot = Foot(p);
        float most = -90, least = 90;
        double t = 0;
        double peakAt = 0;
        for (int i = 0; i < 200; ++i) {  // 2π units and a bit
            Run(*object, t, 0.05);
            const float lean = Lean(p);
            if (lean > most + 1e-4f) most = lean, peakAt = t;
            least = std::min(least, lean);
            EXPECT_NEAR(Foot(p).x, foot.x, 1e-3);
            EXPECT_NEAR(Foot(p).y, foot.y, 1e-3);
        }
        EXPECT_NEAR(most, 1.5f, 0.01f);
        EXPECT_NEAR(least, -1.5f, 0.01f);
        EXPECT_NEAR(std::fmod(peakAt, 2 * std::numbers::pi), std::numbers::pi / 2, 0.06);  // sin(t) peaks at π/2 + 2kπ
    }
}

TEST_F(Sway, ADischargeNeverShowsTheSameCellTwiceInARow) {
    DS_DischargeConstructor discharge;
    discharge.frames = 4;
    std::set<unsigned> seen;
    unsigned frame = 0;
    for (int i = 0; i < 400; ++i) {
        const unsigned next = discharge.NextFrame(frame);
        ASSERT_NE(next, frame);
        ASSERT_LT(next, 4u);
        seen.insert(next);
        frame = next;
    }
    EXPECT_EQ(seen.size(), 4u);
    // With fewer than two cells there is no other cell: it stays on the first.
    for (const uint32_t frames : {0u, 1u}) {
        discharge.frames = frames;
        EXPECT_EQ(discharge.NextFrame(0), 0u);
    }
    // Through the layer: the strip steps every frame.
    discharge.frames = 4;
    discharge.sheet = true;
    discharge.frameRate = 1000;
    auto object = Make(discharge);
    double t = 0;
    int32_t last = object->sheetFrame;
    for (int i = 0; i < 50; ++i) {
        Run(*object, t, 0.05);
        EXPECT_NE(object->sheetFrame, last);
        last = object->sheetFrame;
    }
}

TEST_F(Sway, GrassStandsOnTheBottomLineAndWavesAboutItsRoots) {
    DS_GrassConstructor grass;  // sway 3
    grass.count.value = 200;
    grass.size.value = 40;
    grass.y1 = 0.9f;  // the bottom line at 540
    auto object = Make(grass);
    int mirrored = 0;
    std::vector<float> roots;
    for (const Particle& p : object->particles) {
        mirrored += p.right.x < 0;
        roots.push_back(p.velocity.z);
        EXPECT_FLOAT_EQ(p.position.y + p.halfHeight, 540.0f);
        EXPECT_GE(p.velocity.y, 0.0f);
        EXPECT_LE(p.velocity.y, std::numbers::pi_v<float> / 2);
    }
    EXPECT_GT(mirrored, 60);
    EXPECT_LT(mirrored, 140);
    double t = 0;
    float most = 0;
    for (int i = 0; i < 40; ++i) {
        Run(*object, t, 0.1);
        for (size_t k = 0; k < roots.size(); ++k) {
            const Particle& p = object->particles[k];
            // The lower edge stays on the line, its middle on the root.
            EXPECT_NEAR(p.position.x + p.up.x * p.halfHeight, roots[k], 1e-3);
            EXPECT_FLOAT_EQ(p.position.y + p.halfHeight, 540.0f);
            most = std::max(most, std::fabs(std::atan(p.up.x) * kDegrees));
        }
    }
    EXPECT_LE(most, 3.0f + 1e-3f);
    EXPECT_GT(most, 2.9f);
}

}  // namespace
}  // namespace lumetra
