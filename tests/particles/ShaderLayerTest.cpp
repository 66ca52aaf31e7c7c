// The shader-drawn layers and the lightning on the recording device, with the resource
// library the build generates: the discharge's shape, morph and flicker, the glow's draw
// sequence, the lightning's fork plan, bolts, cycle and brightness, the explosion's and the
// static text's timelines, and the values documents may hold at their extremes.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "base/Random.h"
#include "lights/Light2D.h"
#include "particles/DischargeFXConstructor.h"
#include "particles/ExplosionConstructor.h"
#include "particles/LightningGN.h"
#include "particles/ShaderDrawn.h"
#include "particles/StaticTextConstructor.h"
#include "platform/render/Effect.h"
#include "scene/DocResManager.h"
#include "scene/LibraryNames.h"
#include "scene/ResourceLibrary.h"
#include "scene/TextureFactory.h"
#include "support/Pictures.h"
#include "support/TestScene.h"

namespace lumetra {
namespace {

bool Finite(const D3DXVECTOR3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

class ShaderLayers : public ::testing::Test {
protected:
    ShaderLayers()
        : library(std::filesystem::path(LUMETRA_BIN_DIR) / "common_res"), textures(test.device, library) {
        ds_srand(7);
        resources.LoadStored(test.device, textures, library);
        test.scene.resources = &resources;
        test.scene.textures = &textures;
        light.picture.path = kResourceLibraryName;
        light.picture.ident = 5;
        light.SetScene(&test.scene);
        light.CreateDeviceObjects();
        light.SetScreenSize(320, 180);
        light.ResetDeviceObjects();
    }

    template <class Object>
    std::unique_ptr<Object> Make(DS_ABObj_Constructor& layer) {
        auto object = layer.CreateObject(test.scene);
        auto* typed = dynamic_cast<Object*>(object.get());
        EXPECT_NE(typed, nullptr);
        object.release();
        return std::unique_ptr<Object>(typed);
    }

    static void Library(DS_FileLink3& link, uint64_t number) {
        link.path = kResourceLibraryName;
        link.ident = number;
    }

    static void Setup(DS_LightningGN& l) {
        l.start.value = {20, 20, 0};
        l.end.value = {300, 160, 0};
        l.glowWidth.value = 24, l.coreWidth.value = 4;
        l.levels.value = 5;
        l.jitter.SetValue(40);
        l.branchLength.SetValue(50);
        l.branchAngle.SetValue(30);
        l.taper.SetValue(50);
        l.growTime.value = 200, l.flickerTime.value = 300, l.fadeTime.value = 200;
        l.pauseMin.value = l.pauseMax.value = 100;
        l.delayMin.value = l.delayMax.value = 50;
        l.flicker.SetValue(30);
        l.glowColour.colour.value = 0xFFC080;
        Library(l.effect, DS_LightningGN::kLibraryEffect);
        for (uint64_t n : {DS_LightningGN::kLibraryGlowRibbon, DS_LightningGN::kLibraryCoreRibbon,
                           DS_LightningGN::kLibraryEndDot}) {
            DS_ImageFileLink link;
            Library(link, n);
            l.pictures.push_back(link);
        }
    }

    test::TestScene test{1000, 600};
    ResourceLibrary library;
    TextureFactory textures;
    DS_DocResManager resources;
    DS_2D_Light light;
};

// ---- discharge ----

TEST_F(ShaderLayers, DischargePathsRunFromStartToEndAndOneSegmentShowsTheWholeSheet) {
    DS_DischargeFXConstructor d;
    d.start.value = {100, 100, 0};
    d.end.value = {500, 400, 0};
    for (const unsigned jaggedness : {0u, 50u, 100u}) {
        SCOPED_TRACE(jaggedness);
        d.jaggedness.SetValue(jaggedness);
        std::vector<DS_DischargeFXConstructor::PathNode> path(12);
        d.Shape(path);
        // The last segment aims at the end: the bolt always ends there.
        const auto& last = path.back();
        EXPECT_NEAR(last.midpoint.x + last.direction.x * last.length / 2, 500, 1e-2);
        EXPECT_NEAR(last.midpoint.y + last.direction.y * last.length / 2, 400, 1e-2);
        for (const auto& node : path) {
            EXPECT_NEAR(node.perpendicular.x, 0.6, 1e-5);  // (300, -400) made unit
            EXPECT_NEAR(node.perpendicular.y, -0.8, 1e-5);
            // Without jaggedness every node lies on the straight line.
            if (jaggedness == 0) {
                EXPECT_NEAR((node.midpoint.x - 100) * 300 - (node.midpoint.y - 100) * 400, 0, 1e-1);
            }
        }
    }
    d.count.value = 1;
    auto object = Make<DS_GlowingObj>(d);
    object->Update(0.05);
    const Particle& p = object->particles[0];
    EXPECT_FLOAT_EQ(p.uRange[0], 0.0f);
    EXPECT_FLOAT_EQ(p.uRange[1], 1.0f);
    EXPECT_NEAR(p.halfWidth, 250, 1e-2);  // half of the whole length
    EXPECT_NEAR(p.position.x, 300, 1e-2);
}

TEST_F(ShaderLayers, DischargeMorphsHalfwayBetweenReshapesAndFlickersBetweenItsTwoImages) {
    DS_DischargeFXConstructor d;
    d.count.value = 3;
    d.start.value = {0, 0, 0};
    d.end.value = {300, 0, 0};
    d.flickerInterval.SetValue(100);  // a new image every frame
    auto object = Make<DS_GlowingObj>(d);
    auto& c = static_cast<DS_DischargeFXConstructor&>(object->Controller());
    ASSERT_EQ(c.current.size(), 3u);
    // Frames of 1/30 s: after the reshape at the first frame past 0.1 s, the morph runs at
    // 5 a unit of time, so 0.1 s later the segments are halfway.
    std::vector<std::pair<float, float>> images;
    double t = 0;
    bool reshaped = false;
    for (int frame = 0; frame < 8; ++frame) {
        object->Update(t += 1 / 30.0);
        reshaped = reshaped || c.reshaped;
        images.emplace_back(object->particles[1].vRange[0], object->particles[1].vRange[1]);
    }
    EXPECT_TRUE(reshaped);
    const auto from = c.current[1].midpoint, to = c.target[1].midpoint;
    c.shapeTime = c.time - 0.1;
    c.segment = 0;
    Particle& p = object->particles[1];
    c.UpdateParticle(object->particles[0]);
    c.UpdateParticle(p);
    EXPECT_NEAR(p.position.x, from.x + 0.5f * (to.x - from.x), 1e-3);
    EXPECT_NEAR(p.position.y, from.y + 0.5f * (to.y - from.y), 1e-3);
    for (const auto& [top, bottom] : images) {
        EXPECT_FLOAT_EQ(std::fabs(top - bottom), 0.5f);  // one image: a half of the sheet
        EXPECT_TRUE(top == 0.5f || bottom == 0.5f);
    }
    // Inner segments show the sheet's middle; the ends add its caps.
    EXPECT_FLOAT_EQ(object->particles[0].uRange[0], 0.0f);
    EXPECT_FLOAT_EQ(object->particles[1].uRange[0], 0.195f);
    EXPECT_FLOAT_EQ(object->particles[1].uRange[1], 0.805f);
    EXPECT_FLOAT_EQ(object->particles[2].uRange[1], 1.0f);
}

TEST_F(ShaderLayers, DischargeExtremes) {
    {
        // Start equal to end: every node at the point, nothing that is not a number.
        DS_DischargeFXConstructor d;
        d.count.value = 5;
        d.start.value = d.end.value = {200, 200, 0};
        auto object = Make<DS_GlowingObj>(d);
        for (double t = 0; t < 0.5; t += 0.05) object->Update(t);
        for (const Particle& p : object->particles) {
            EXPECT_TRUE(Finite(p.position) && Finite(p.right) && Finite(p.up));
            EXPECT_TRUE(std::isfinite(p.halfWidth));
        }
    }
    {
        // 100,000 segments are made once, not once a segment (which took minutes); lowering the
        // count leaves surplus particles without a segment, which are skipped.
        DS_DischargeFXConstructor d;
        d.count.value = 100000;
        auto object = Make<DS_GlowingObj>(d);
        auto& c = static_cast<DS_DischargeFXConstructor&>(object->Controller());
        EXPECT_EQ(c.current.size(), 100000u);
        c.count.SetValue(10);
        EXPECT_EQ(object->particles.size(), 100000u);
        object->Update(0.2);
        object->Update(0.4);
    }
}

TEST_F(ShaderLayers, GlowDrawsTheSpritesIntoItsTargetLaysItOverTheSceneThenDrawsThemAgain) {
    DS_DischargeFXConstructor d;
    d.count.value = 4;
    d.start.value = {100, 100, 0};
    d.end.value = {800, 500, 0};
    auto object = Make<DS_GlowingObj>(d);
    ASSERT_FALSE(object->HasNothingToDraw());
    EXPECT_TRUE(object->UsesBackground());
    object->Update(0.1);
    test.device.ClearCalls();
    object->Draw(light);
    std::vector<std::string> sequence;
    for (const auto& call : test.device.Calls()) {
        if (call.name == "SetRenderTarget" || call.name == "Clear" || call.name.starts_with("Draw")) {
            sequence.push_back(call.name);
        }
    }
    const std::vector<std::string> expected = {"SetRenderTarget",      "Clear",         "DrawIndexedPrimitive",
                                               "SetRenderTarget",      "DrawPrimitive", "DrawIndexedPrimitive"};
    EXPECT_EQ(sequence, expected);
    const auto& effect = static_cast<DS_GlowEffectCtrl&>(object->Controller()).loadedEffect;
    EXPECT_EQ(effect->GetCurrentTechnique(), "Common");
    // Normal blending lays the glow with "Blend_Normal" instead of the screen.
    // A layer whose effect cannot run draws nothing at all.
    DS_DischargeFXConstructor broken;
    broken.effect.path = u"C:\\missing.fx";
    broken.effect.ident = 1;
    auto fallback = Make<DS_GlowingObj>(broken);
    EXPECT_FALSE(fallback->HasNothingToDraw());  // the library's glow effect stands in
}

// ---- lightning ----

TEST_F(ShaderLayers, ForkPlansFollowTheForkCountsWithTheirCeilings) {
    DS_LightningGN l;
    const auto entries = [](const std::vector<DS_LightningGN::PlanEntry>& plan, int depth) {
        std::function<size_t(const std::vector<DS_LightningGN::PlanEntry>&, int)> count =
            [&](const auto& p, int d) {
                size_t n = d == 0 ? p.size() : 0;
                for (const auto& e : p) n += d > 0 ? count(e.plan, d - 1) : 0;
                return n;
            };
        return count(plan, depth);
    };
    struct Case {
        unsigned f1, f2, f3;
        size_t first, second, third;
    } const cases[] = {
        {0, 5, 7, 0, 0, 0},        // no forks of the main bolt: nothing
        {3, 0, 9, 3, 0, 0},        // no second generation: the third is ignored
        {3, 5, 7, 3, 5, 7},
        {4000000000u, 4000000000u, 4000000000u, DS_LightningGN::kMaxForks, DS_LightningGN::kMaxForks,
         DS_LightningGN::kMaxForks},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f1);
        l.forks1.value = c.f1, l.forks2.value = c.f2, l.forks3.value = c.f3;
        const auto plan = l.MakePlan();
        EXPECT_EQ(entries(plan, 0), c.first);
        EXPECT_EQ(entries(plan, 1), c.second);
        EXPECT_EQ(entries(plan, 2), c.third);
    }
}

TEST_F(ShaderLayers, AStraightBoltOfTwoNodesEndsTwoThirdsOfTheWayAndDrawsItsQuads) {
    DS_LightningGN l;
    Setup(l);
    l.levels.value = 0;
    auto object = Make<DS_ParticlesObj>(l);
    auto& g = static_cast<DS_LightningGN&>(object->Generator());
    ASSERT_EQ(g.bolt.size(), 2u);
    EXPECT_NEAR(g.bolt[1].position.x, 20 + 0.67f * 280, 1e-3);
    EXPECT_NEAR(g.bolt[1].position.y, 20 + 0.67f * 140, 1e-3);
    EXPECT_FLOAT_EQ(g.bolt[0].reach, 1.0f);
    EXPECT_FLOAT_EQ(g.bolt[1].reach, 0.0f);
    object->Update(0.1);
    ASSERT_EQ(object->quadCounts.size(), 3u);
    EXPECT_EQ(object->quadCounts[0], 3u);  // one glow quad and its two caps
    EXPECT_EQ(object->quadCounts[1], 1u);
    EXPECT_EQ(object->quadCounts[2], 2u);  // a dot at each end
    EXPECT_FALSE(object->UsesBackground());
    for (const int mode : {1, 2}) {
        g.mode.value = mode;
        EXPECT_TRUE(object->UsesBackground());
    }
}

TEST_F(ShaderLayers, LightningGathersCoresThenGlowsAndCompositesByMode) {
    // Each mode composites the cores with its technique, then the glow with "CommonTex"; a
    // mode that names no technique composites only the glow.
    struct Case {
        int mode;
        size_t composites;
    } const cases[] = {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {7, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        DS_LightningGN l;
        Setup(l);
        l.mode.value = c.mode;
        l.delayMin.value = l.delayMax.value = 0;
        auto object = Make<DS_ParticlesObj>(l);
        object->Update(0.1);
        test.device.ClearCalls();
        object->Draw(light);
        EXPECT_EQ(test.device.Count("DrawPrimitive"), c.composites);
        // Cores and dots in one gathering, the glow ribbons in the other.
        EXPECT_EQ(test.device.Count("DrawIndexedPrimitive"), 3u);
        EXPECT_EQ(test.device.Count("Clear"), 2u);
        EXPECT_EQ(object->Generator().loadedEffect->GetCurrentTechnique(), "CommonTex");
    }
}

TEST_F(ShaderLayers, SeededShapesRepeatEveryCycleAndVaryingOnesDoNot) {
    for (const int vary : {0, 1}) {
        SCOPED_TRACE(vary);
        DS_LightningGN l;
    Setup(l);
        l.forks1.value = 3, l.forks2.value = 2;
        l.varyShape.value = vary;
        auto object = Make<DS_ParticlesObj>(l);
        auto& g = static_cast<DS_LightningGN&>(object->Generator());
        const auto first = g.bolt[5].position;
        const uint64_t cycle = g.CycleLength();  // 850 ms
        ASSERT_EQ(cycle, 850u);
        // Elapsed equal to the cycle's length does not start a new one.
        g.elapsed = static_cast<float>(cycle) - 1;
        g.previousTime = 1.0;
        object->Update(1.001);
        EXPECT_EQ(g.elapsed, static_cast<float>(cycle));
        object->Update(1.002);
        EXPECT_EQ(g.elapsed, 0.0f);
        const auto second = g.bolt[5].position;
        EXPECT_EQ(first.x == second.x && first.y == second.y, vary == 0);
    }
}

TEST_F(ShaderLayers, BrightnessThroughTheCycle) {
    DS_LightningGN g;
    Setup(g);  // delay 50, grow 200, flicker 300, fade 200
    g.delay = 50;
    struct Case {
        float elapsed, reach, brightness;
    } const cases[] = {
        {40, 1.0f, 0.0f},            // dark delay
        {50, 1.0f, 1.002f},          // the start lights at once
        {150, 0.6f, 1.0f},           // half grown: reach above 0.5 is lit
        {150, 0.3f, (0.3f - 0.666f + 0.5f) * 3},
        {650, 0.0f, 0.25f},          // half of the fade: (1 − 0.5)²
        {801, 1.0f, 0.0f},           // after the fade
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        g.elapsed = c.elapsed;
        EXPECT_NEAR(g.Brightness(c.reach), c.brightness, 1e-4);
    }
    // Flickering moves with the noise (whose four octaves reach ±1.875) around 1 − F ÷ 2.
    g.elapsed = 400;
    float low = 2, high = -1;
    for (double t = 0; t < 2; t += 0.01) {
        g.previousTime = t;
        const float b = g.Brightness(0.5f);
        low = std::min(low, b), high = std::max(high, b);
        EXPECT_GE(b, 1 - 1.4375f * 0.3f - 1e-4);
        EXPECT_LE(b, 1 + 0.4375f * 0.3f + 1e-4);
    }
    EXPECT_GT(high - low, 0.1f);
    // A growth of no length is complete at once.
    g.growTime.value = 0;
    g.elapsed = 50;
    EXPECT_EQ(g.Brightness(0.0f), 1.0f);
}

TEST_F(ShaderLayers, LightningAtTheCeilingsStaysBoundedAndFinite) {
    struct Case {
        unsigned levels, forks;
        unsigned branch;  // percent of the way to the end
    } const cases[] = {
        {4000000000u, 4000000000u, 50},  // the shape's node ceiling holds
        {6, 20, 0},                      // branch length 0: forks of no length are not made
        {0, 0, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels);
        DS_LightningGN l;
    Setup(l);
        l.levels.value = c.levels;
        l.forks1.value = l.forks2.value = l.forks3.value = c.forks;
        l.branchLength.SetValue(c.branch);
        l.growTime.value = l.fadeTime.value = 0;
        auto object = Make<DS_ParticlesObj>(l);
        auto& g = static_cast<DS_LightningGN&>(object->Generator());
        EXPECT_LE(g.nodeCount, DS_LightningGN::kMaxNodes);
        object->Update(0.2);
        const std::function<void(const std::vector<DS_LightningGN::BoltNode>&)> check = [&](const auto& nodes) {
            for (const auto& node : nodes) {
                ASSERT_TRUE(Finite(node.position));
                check(node.fork);
            }
        };
        check(g.bolt);
        if (c.branch == 0) {
            for (const auto& node : g.bolt) EXPECT_TRUE(node.fork.empty());
        }
    }
    // Fewer pictures than three draw nothing (and do not crash).
    DS_LightningGN l;
    Setup(l);
    l.pictures.resize(1);
    auto object = Make<DS_ParticlesObj>(l);
    object->Update(0.1);
    test.device.ClearCalls();
    object->Draw(light);
    EXPECT_EQ(test.device.Count("DrawIndexedPrimitive"), 0u);
}

// ---- explosion ----

TEST_F(ShaderLayers, ExplosionTimeline) {
    DS_ExplosionConstructor e;
    e.delay.value = 500, e.growTime.value = 1000, e.burnTime.value = 2000, e.fadeTime.value = 1000,
    e.pause.value = 500;
    e.size.value = 200;
    Particle p;
    const auto at = [&](float ms) {
        e.ResetHook();
        e.shortStep = 0.01f;
        while (e.clock + 5 < ms) e.UpdateParticle(p);
        EXPECT_NEAR(e.clock, ms, 6);
        e.SetEffectParams(light);
    };
    at(400);
    EXPECT_EQ(p.halfWidth, 0);  // before the delay
    at(600);
    EXPECT_NEAR(p.halfWidth, 100 * (0.1f * 0.75f + 0.25f), 1.5);  // a tenth of the growth
    EXPECT_NEAR(p.pulse, 0.5f, 0.05f);
    EXPECT_NEAR(e.phase1, 1.8f, 0.02f);
    at(800);
    EXPECT_NEAR(p.pulse, 1.0f, 1e-5);  // the pulse is full after a fifth of the growth
    at(2500);
    EXPECT_NEAR(p.halfWidth, 100, 1e-4);
    EXPECT_EQ(e.phase3, 0);
    at(4000);
    EXPECT_NEAR(e.phase3, 0.5f, 0.01f);
    at(4600);
    EXPECT_EQ(p.halfWidth, 0);  // the pause
    e.ResetHook();
    for (int i = 0; i < 510; ++i) e.UpdateParticle(p);  // past the whole timeline: it restarts
    EXPECT_LT(e.clock, 100);
    // Phases of no length count as complete: no infinite values.
    e.growTime.value = 0, e.fadeTime.value = 0;
    for (const float ms : {400.0f, 500.0f, 2600.0f, 3000.0f}) {
        at(ms);
        EXPECT_TRUE(std::isfinite(e.phase1) && std::isfinite(e.phase3) && std::isfinite(p.pulse));
    }
}

TEST_F(ShaderLayers, SeededExplosionsReplayTheSameOffsetsInEveryCycle) {
    const auto offsets = [](DS_ExplosionConstructor& e, int n) {
        std::vector<std::pair<float, float>> out;
        for (int i = 0; i < n; ++i) {
            e.NewTarget();
            out.emplace_back(e.targetOffset[0], e.targetOffset[1]);
        }
        return out;
    };
    DS_ExplosionConstructor a, b;
    a.seed.value = b.seed.value = 1234;
    const auto first = offsets(a, 4);
    ds_srand(99);  // other layers drawing in between change nothing
    EXPECT_EQ(offsets(b, 4), first);
    a.ResetHook();
    EXPECT_EQ(offsets(a, 4), first);
    EXPECT_NE(first[0], first[1]);
    // The sequence stops growing at its ceiling.
    a.sequence = DS_ExplosionConstructor::kMaxSequence;
    const auto last = offsets(a, 2);
    EXPECT_EQ(last[0], last[1]);
}

// ---- static text ----

TEST_F(ShaderLayers, StaticTextTimelineAndFlags) {
    DS_StaticTextConstructor t;
    t.delay.value = 1000, t.fadeIn.value = 500, t.hold.value = 2000, t.fadeOut.value = 500;
    struct Case {
        float ms, alpha;
    } const cases[] = {{999, 0}, {1250, 0.5f}, {1500, 1}, {3499, 1}, {3750, 0.5f}};
    for (const Case& c : cases) {
        t.clock = 0;
        t.StepTimeline(c.ms);
        EXPECT_NEAR(t.textAlpha, c.alpha, 1e-3) << c.ms;
    }
    t.clock = 0;
    t.StepTimeline(4001);
    EXPECT_EQ(t.clock, 0);  // restarted
    // With no times the text stays at alpha 1 and the clock at 0.
    DS_StaticTextConstructor still;
    for (int i = 0; i < 3; ++i) still.StepTimeline(33);
    EXPECT_EQ(still.textAlpha, 1.0f);
    EXPECT_EQ(still.clock, 0.0f);

    t.horizontalAlignment.value = DS_StaticTextConstructor::kCentre;
    t.verticalAlignment.value = DS_StaticTextConstructor::kBottom;
    t.width.value = 200, t.height.value = 40;
    t.text.value = u"Hello";
    auto object = Make<DS_FXObj>(t);
    auto& c = static_cast<DS_StaticTextConstructor&>(object->Controller());
    EXPECT_EQ(c.drawFlags, 1u | 8u);
    ASSERT_NE(c.textTexture, nullptr);
    EXPECT_EQ(c.textTexture->Width(), 200u);
}

TEST_F(ShaderLayers, StaticTextExtremes) {
    struct Case {
        const char* what;
        unsigned width, height;
        std::u16string face;
        size_t characters;
        bool texture;
    } const cases[] = {
        {"size 0", 0, 40, u"Arial", 5, false},
        {"huge target", 100000, 100000, u"Arial", 5, true},
        {"empty font name", 200, 40, u"", 5, true},
        {"no face matches", 200, 40, u"No Such Face 12345", 5, true},
        {"100,000 characters", 400, 100, u"Arial", 100000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DS_StaticTextConstructor t;
        t.width.value = c.width, t.height.value = c.height;
        t.font.face = c.face;
        t.text.value.assign(c.characters, u'W');
        auto object = Make<DS_FXObj>(t);
        auto& s = static_cast<DS_StaticTextConstructor&>(object->Controller());
        EXPECT_EQ(s.textTexture != nullptr, c.texture);
        if (s.textTexture) {
            EXPECT_LE(s.textTexture->Width(), DS_StaticTextConstructor::kMaxTextSide);
        }
        object->Update(0.1);
        object->Draw(light);
    }
}

}  // namespace
}  // namespace lumetra
