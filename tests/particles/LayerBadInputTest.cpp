// What a broken document can put into the creature, swaying and atmosphere layers: counts of
// 0, 100,000 and 4,000,000,000, strips of 0 and 1 cells, angles at which a lean or slant
// would be infinite, speeds and sways that are not numbers or huge. Every layer plays on,
// within the sprite ceiling, and writes only finite vertices.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "ParticleSupport.h"
#include "particles/Atmosphere.h"
#include "particles/FishConstructor.h"
#include "base/DsString.h"
#include "particles/StaticSprites.h"

namespace lumetra {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

using Maker = std::function<std::unique_ptr<DS_ParticleSystemCtrl>()>;

template <class T>
Maker Of() {
    return [] { return std::make_unique<T>(); };
}

const std::pair<const char*, Maker> kLayers[] = {
    {"fish", Of<DS_FishConstructor>()},        {"bird", Of<DS_BirdConstructor>()},
    {"ghost", Of<DS_GhostConstructor>()},      {"static", Of<DS_StatObjConstructor>()},
    {"flower", Of<DS_FlowerConstructor>()},    {"discharge", Of<DS_DischargeConstructor>()},
    {"grass", Of<DS_GrassConstructor>()},      {"fog", Of<DS_FogConstructor>()},
    {"lightning", Of<DS_LightingConstructor>()}, {"god ray", Of<DS_GodRayConstructor>()},
    {"sparkle", Of<DS_SparkleConstructor>()},
};

class BadInput : public test::ParticleFixture {
protected:
    // Plays the layer for a few seconds in uneven frames and checks what it wrote.
    void PlayAndCheck(DS_ParticleSystemCtrl& layer, size_t wantParticles) {
        auto object = Make(layer);
        EXPECT_EQ(object->particles.size(), wantParticles);
        double t = 0;
        for (const double dt : {0.0, 0.016, 0.5, 0.033, 3.0, 0.016, 0.016}) {
            t += dt;
            object->Update(t);
        }
        const auto vertices = Vertices(*object);
        EXPECT_EQ(vertices.size(), 4 * wantParticles);
        for (size_t i = 0; i < vertices.size(); ++i) {
            const DX_V::PCT& v = vertices[i];
            ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z))
                << "vertex " << i << ": " << v.x << ", " << v.y;
        }
    }
};

TEST_F(BadInput, CountsAreHeldToTheSpriteCeiling) {
    struct Case {
        uint32_t count;
        size_t particles;
    } const cases[] = {{0, 0}, {100000, 100000}, {4000000000u, kMaxSpriteQuads}};
    for (const auto& [name, make] : kLayers) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(c.count));
            auto layer = make();
            layer->count.value = c.count;
            layer->size.value = 8;
            PlayAndCheck(*layer, c.particles);
        }
    }
}

TEST_F(BadInput, StripsOfNoneOrOneCellKeepTheFirstCell) {
    for (const auto& [name, make] : kLayers) {
        for (const uint32_t frames : {0u, 1u}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(frames));
            auto layer = make();
            layer->count.value = 3;
            layer->sheet = true;
            layer->frames = frames;
            layer->frameRate = 1000;  // a step every frame
            PlayAndCheck(*layer, 3);
        }
    }
}

TEST_F(BadInput, NotANumberAndHugeFieldsStayFinite) {
    for (const float bad : {kNaN, kInf, -kInf, 1e38f, -1e38f}) {
        SCOPED_TRACE(bad);
        DS_FishConstructor fish;
        DS_BirdConstructor bird;
        DS_GhostConstructor ghost;
        DS_FogConstructor fog;
        for (DS_FishConstructor* creature : std::initializer_list<DS_FishConstructor*>{&fish, &bird, &ghost}) {
            creature->maxSpeedX = creature->maxSpeedY = bad;
        }
        fog.maxSpeedX = fog.maxSpeedY = bad;
        DS_FlowerConstructor flower;
        flower.sway = bad;
        DS_GrassConstructor grass;
        grass.sway = bad;
        for (DS_ParticleSystemCtrl* layer :
             std::initializer_list<DS_ParticleSystemCtrl*>{&fish, &bird, &ghost, &fog, &flower, &grass}) {
            SCOPED_TRACE(Utf16ToUtf8(layer->ClassName()));
            layer->count.value = 20;
            layer->size.value = 16;
            PlayAndCheck(*layer, 20);
        }
    }
}

TEST_F(BadInput, SwaysTiltsAndRotationsAtTheirSingularAngles) {
    for (const float sway : {90.0f, 180.0f, 270.0f, 360.0f, 0.0f, 1e30f}) {
        SCOPED_TRACE(sway);
        DS_FlowerConstructor flower;
        DS_GrassConstructor grass;
        flower.sway = grass.sway = sway;
        for (DS_ParticleSystemCtrl* layer : {static_cast<DS_ParticleSystemCtrl*>(&flower),
                                             static_cast<DS_ParticleSystemCtrl*>(&grass)}) {
            layer->count.value = 50;
            layer->size.value = 40;
            PlayAndCheck(*layer, 50);
        }
    }
    for (const unsigned angle : {0u, 90u, 180u, 270u, 360u, 4000000000u}) {
        SCOPED_TRACE(angle);
        DS_GodRayConstructor rays;
        rays.tilt.value = angle;
        rays.count.value = 10;
        PlayAndCheck(rays, 10);
        DS_StatObjConstructor stat;
        stat.rotation.value = angle;
        stat.size.value = 4000000000u;  // its box goes beyond the int range
        stat.rectangle.extra1.value = 2147483000;
        PlayAndCheck(stat, 1);
    }
}

TEST_F(BadInput, SpritePropertiesThatAreNotNumbersOrHuge) {
    // The scale and pulse ranges every layer shares: a scale that is not a number counts as
    // 1, a huge one is held; a pulse rate that is not a number leaves the pulse still.
    struct Case {
        float scaleMin, scaleMax, pulseRate, pulseMin;
    } const cases[] = {
        {kNaN, 1, 0.5f, 0},
        {1, 1e38f, 0.5f, 0},
        {1, 1, kNaN, 0},
        {1, 1, 1e38f, kNaN},
    };
    for (const auto& [name, make] : kLayers) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(c.scaleMin) + " " +
                         std::to_string(c.scaleMax) + " " + std::to_string(c.pulseRate));
            auto layer = make();
            layer->count.value = 5;
            layer->size.value = 16;
            layer->scaleMin = c.scaleMin, layer->scaleMax = c.scaleMax;
            layer->pulseRate = c.pulseRate, layer->pulseMin = c.pulseMin;
            PlayAndCheck(*layer, 5);
        }
    }
}

}  // namespace
}  // namespace lumetra
