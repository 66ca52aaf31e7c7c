// The stored forms of the screen effects, written here byte by byte as documents hold them:
// the effect base at each of its versions, the fire's moving fields, the move effect's
// version-1 amplitudes, the pattern brush inside its twin, the radial wave's versions, the
// directions derived from stored angles, and broken records.

#include <gtest/gtest.h>

#include <regex>

#include "StoredBytes.h"
#include "effects/CentralEffects.h"
#include "effects/DirectionEffects.h"
#include "effects/FireFX.h"
#include "effects/PictureEffects.h"
#include "effects/WaterEffects.h"

namespace lumetra {
namespace {

using test::Bytes;
using test::Stored;

constexpr const char16_t* kGuid = u"{6B29FC40-CA47-1067-B31D-00DD010662DA}";

// The complete "DS_FX_Constructor" record at `version`: speed 70, uses background 1, the
// mask (GUID, "Sky", flag 1), effect link, [2: scale 25], [3: area corners 0, 1, ..., 11 and
// reserved −7], then "DS_ABObj_Constructor" 1 with the layer's name.
void EffectBase(Stored& s, int32_t version, const ds_string& guid = kGuid) {
    s.Head(u"DS_FX_Constructor", version).U32(70).I32(1).Str(guid).Str(u"Sky").Byte(1);
    s.Link(u"C:\\fx\\own.fx", 0x01D0AABBCCDDEEFF);
    if (version >= 2) s.U32(25);
    if (version >= 3) {
        for (int i = 0; i < 12; ++i) s.F32(static_cast<float>(i));
        s.I32(-7);
    }
    s.Head(u"DS_ABObj_Constructor", 1).Str(u"Layer");
}

// What EffectBase stored, as read (the area and reserved integer only from version 3).
void ExpectEffectBase(const DS_FX_Constructor& fx, int32_t version, float speedFactor) {
    EXPECT_EQ(fx.speed.value, 70u);
    EXPECT_FLOAT_EQ(fx.speed.result, 70 * speedFactor);
    EXPECT_EQ(fx.usesBackground.value, 1);
    EXPECT_EQ(fx.mask.guid, kGuid);
    EXPECT_EQ(fx.mask.name, u"Sky");
    EXPECT_TRUE(fx.mask.flag);
    EXPECT_EQ(fx.effect.path, u"C:\\fx\\own.fx");
    EXPECT_EQ(fx.effect.ident, 0x01D0AABBCCDDEEFFu);
    EXPECT_EQ(fx.scale.value, version >= 2 ? 25u : 50u);
    EXPECT_FLOAT_EQ(fx.scale.result, version >= 2 ? 0.5f : 1.0f);
    EXPECT_EQ(fx.area.corner4.value, (version >= 3 ? D3DXVECTOR3{9, 10, 11} : D3DXVECTOR3{}));
    EXPECT_EQ(fx.reserved.value, version >= 3 ? -7 : 0);
    EXPECT_EQ(fx.name, u"Layer");
}

template <class T>
std::unique_ptr<T> ReadAs(const Bytes& bytes, size_t& left) {
    auto layer = test::ReadLayer(bytes, left);
    auto* typed = dynamic_cast<T*>(layer.get());
    EXPECT_NE(typed, nullptr);
    if (!typed) return nullptr;
    layer.release();
    return std::unique_ptr<T>(typed);
}

void ReadLayer(const Bytes& bytes) {
    size_t left = 0;
    test::ReadLayer(bytes, left);
}

// ---- the effect base and the fire

// "DS_FireFX" at `version` over a base record at `baseVersion`. Version 2 holds the area
// (corners 100, 101, ...) and the reserved integer 5 among its own fields.
Bytes Fire(int32_t version, int32_t baseVersion) {
    Stored s;
    s.Head(u"DS_FireFX", version);
    if (version >= 2) {
        if (version == 2) {
            for (int i = 0; i < 12; ++i) s.F32(100.0f + static_cast<float>(i));
        }
        s.U32(0x00102030).U32(0x00405060).I32(3);
        s.Link(u"common_res.dll", 7).Link(u"C:\\noise.png", 1234);
        if (version == 2) s.I32(5);
        s.U32(200).U32(30).U32(50);
    }
    EffectBase(s, baseVersion);
    return s.Take();
}

TEST(FireRecord, ReadsEachLayoutWithNothingLeftOver) {
    struct Case {
        int32_t version, baseVersion;
    } const cases[] = {{1, 1}, {2, 2}, {2, 3}, {3, 1}, {3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "fire " << c.version << ", base " << c.baseVersion);
        size_t left = 1;
        auto fire = ReadAs<DS_FireFX>(Fire(c.version, c.baseVersion), left);
        ASSERT_NE(fire, nullptr);
        EXPECT_EQ(left, 0u);
        EXPECT_EQ(fire->speed.value, 70u);
        EXPECT_FLOAT_EQ(fire->speed.result, 1.4f);
        EXPECT_EQ(fire->name, u"Layer");
        if (c.version == 1) {  // only the base: the fire keeps its defaults
            EXPECT_EQ(fire->colour1.value, 0x00FFFFu);
            EXPECT_EQ(fire->colour2.value, 0x0000FFu);
            EXPECT_EQ(fire->pattern.ident, 93u);
            EXPECT_EQ(fire->noise.ident, 8u);
            EXPECT_FLOAT_EQ(fire->density.result, 0.0f);
            EXPECT_FLOAT_EQ(fire->brightness.result, 0.3f);
            EXPECT_FLOAT_EQ(fire->textureScale.result, 1.0f);
        } else {
            EXPECT_EQ(fire->colour1.value, 0x00102030u);
            EXPECT_EQ(fire->colour2.value, 0x00405060u);
            EXPECT_EQ(fire->mode.value, 3);
            EXPECT_EQ(fire->pattern.path, u"common_res.dll");
            EXPECT_EQ(fire->pattern.ident, 7u);
            EXPECT_EQ(fire->noise.path, u"C:\\noise.png");
            EXPECT_FLOAT_EQ(fire->density.result, 1.0f);
            EXPECT_FLOAT_EQ(fire->brightness.result, 0.6f);
            EXPECT_FLOAT_EQ(fire->textureScale.result, 0.5f);
        }
        // A version-2 fire's own area and reserved integer hold unless its base record is of
        // version 3, which carries them again.
        if (c.baseVersion == 3) {
            EXPECT_EQ(fire->area.corner1.value, (D3DXVECTOR3{0, 1, 2}));
            EXPECT_EQ(fire->reserved.value, -7);
        } else if (c.version == 2) {
            EXPECT_EQ(fire->area.corner1.value, (D3DXVECTOR3{100, 101, 102}));
            EXPECT_EQ(fire->reserved.value, 5);
        } else {
            EXPECT_EQ(fire->area.corner1.value, D3DXVECTOR3{});
            EXPECT_EQ(fire->reserved.value, 0);
        }
    }
    // The newest form is what Save writes.
    const Bytes newest = Fire(3, 3);
    size_t left = 0;
    auto fire = ReadAs<DS_FireFX>(newest, left);
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(test::Saved(*fire), newest);
}

TEST(EffectBaseRecord, OlderVersionsKeepTheScaleAreaAndReservedDefaults) {
    for (int32_t version : {1, 2, 3}) {
        SCOPED_TRACE(version);
        Stored s;
        s.Head(u"DS_LightFX", 1).U32(120).I32(2);
        EffectBase(s, version);
        size_t left = 1;
        auto light = ReadAs<DS_LightFX>(s.Take(), left);
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(left, 0u);
        ExpectEffectBase(*light, version, 1.0f);
        EXPECT_FLOAT_EQ(light->multiplier.result, 1.2f);
        EXPECT_EQ(light->mode.value, 2);
    }
}

TEST(EffectBaseRecord, AMaskGuidIsKeptAsTheTextStored) {
    // Text that is not a GUID is only a name that finds no mask: it reads and writes back.
    for (const ds_string& guid : {ds_string(u"not a guid"), ds_string(), ds_string(u"{6b29fc40}")}) {
        Stored s;
        s.Head(u"DS_WavesFX", 1).U32(1).U32(2).U32(3).I32(0);
        EffectBase(s, 3, guid);
        const Bytes bytes = s.Take();
        size_t left = 1;
        auto waves = ReadAs<DS_WavesFX>(bytes, left);
        ASSERT_NE(waves, nullptr);
        EXPECT_EQ(left, 0u);
        EXPECT_EQ(waves->mask.guid, guid);
        EXPECT_EQ(test::Saved(*waves), bytes);
    }
    // A new description has a GUID of its own in registry form.
    DS_WaterFX a, b;
    const std::regex form("\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}");
    EXPECT_TRUE(std::regex_match(Utf16ToUtf8(a.mask.guid), form)) << Utf16ToUtf8(a.mask.guid);
    EXPECT_NE(a.mask.guid, b.mask.guid);
    EXPECT_TRUE(a.mask.flag);
    EXPECT_TRUE(a.mask.name.empty());
}

// ---- direction effects

// "DS_MoveFX" at `version`: mode 1, [2: second amplitude 30], then "DS_DirectionBased" 1
// (amplitude 80, angle 90) over a version-3 base.
Bytes Move(int32_t version) {
    Stored s;
    s.Head(u"DS_MoveFX", version).I32(1);
    if (version >= 2) s.U32(30);
    s.Head(u"DS_DirectionBased", 1).U32(80).U32(90);
    EffectBase(s, 3);
    return s.Take();
}

TEST(MoveRecord, VersionOneSwaysBetweenEqualAmplitudes) {
    struct Case {
        int32_t version;
        unsigned second;
    } const cases[] = {{1, 80}, {2, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        size_t left = 1;
        auto move = ReadAs<DS_MoveFX>(Move(c.version), left);
        ASSERT_NE(move, nullptr);
        EXPECT_EQ(left, 0u);
        ExpectEffectBase(*move, 3, 0.02f);
        EXPECT_EQ(move->mode.value, 1);
        EXPECT_EQ(move->amplitude.value, 80u);
        EXPECT_FLOAT_EQ(move->amplitude.result, 0.016f);
        EXPECT_EQ(move->secondAmplitude.value, c.second);
        EXPECT_FLOAT_EQ(move->secondAmplitude.result, c.second * 0.0002f);
        EXPECT_EQ(move->angle.value, 90u);
        // The stored angle reaches the direction: (1, 0) turned clockwise by 90 degrees.
        EXPECT_NEAR(move->direction.x, 0.0f, 1e-6);
        EXPECT_NEAR(move->direction.y, -1.0f, 1e-6);
    }
}

TEST(EffectRecord, StoredAnglesReachTheDerivedDirections) {
    // Written with the angles set behind the bindings' backs: only loading computes them.
    struct Case {
        unsigned angle;
        int turn;
        D3DXVECTOR2 waves, wavesNormal, water, moveDirection;
    } const cases[] = {
        {0, 0, {1, 0}, {0, 1}, {1, 0}, {1, 0}},
        {90, 0, {0, -1}, {1, 0}, {0, 1}, {0, -1}},
        {90, 1, {0, -1}, {0, 1}, {0, 1}, {0, -1}},
        {180, 1, {-1, 0}, {1, 0}, {-1, 0}, {-1, 0}},
    };
    const auto near = [](D3DXVECTOR2 a, D3DXVECTOR2 b) {
        EXPECT_NEAR(a.x, b.x, 1e-6);
        EXPECT_NEAR(a.y, b.y, 1e-6);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " " << c.turn);
        DS_WavesFX waves;
        waves.angle.value = c.angle;
        waves.turn.value = c.turn;
        DS_WaterFX water;
        water.angle.value = c.angle;
        DS_WaterfallFX fall;
        fall.angle.value = c.angle;
        size_t left = 0;
        auto readWaves = ReadAs<DS_WavesFX>(test::WriteRecord(waves, 1), left);
        auto readWater = ReadAs<DS_WaterFX>(test::WriteRecord(water, 1), left);
        auto readFall = ReadAs<DS_WaterfallFX>(test::WriteRecord(fall, 1), left);
        ASSERT_TRUE(readWaves && readWater && readFall);
        near(readWaves->direction, c.waves);
        near(readWaves->normal, c.wavesNormal);
        near(readWater->direction, c.water);
        near(readFall->direction, c.moveDirection);
    }
}

TEST(EffectRecord, MembersReadTheirOwnFieldsInStoredOrder) {
    // Each member's own fields with distinct values, then the base record at version 1: a
    // field read out of place shows as a wrong value, a missing one as bytes left over.
    size_t left = 0;
    {
        Stored s;
        s.Head(u"DS_BackgroundCopy", 1).I32(10).I32(20).I32(30).I32(40).I32(50).I32(60);
        s.I32(1).I32(0);
        EffectBase(s, 1);
        auto copy = ReadAs<DS_BackgroundCopy>(s.Take(), left);
        ASSERT_TRUE(copy);
        EXPECT_EQ(left, 0u);
        EXPECT_EQ(copy->source.left.value, 10);
        EXPECT_EQ(copy->source.bottom.value, 40);
        EXPECT_EQ(copy->addRow.value, 1);
        EXPECT_EQ(copy->addColumn.value, 0);
        EXPECT_FLOAT_EQ(copy->scale.result, 1.0f);  // not in a version-1 base
    }
    {
        Stored s;
        s.Head(u"DS_WavesFX", 1).U32(60).U32(100).U32(45).I32(1);
        EffectBase(s, 1);
        auto waves = ReadAs<DS_WavesFX>(s.Take(), left);
        ASSERT_TRUE(waves);
        EXPECT_EQ(left, 0u);
        EXPECT_FLOAT_EQ(waves->amplitude.result, 60 * 0.00025f);
        EXPECT_FLOAT_EQ(waves->frequency.result, 100 * 0.0005f + 0.001f);
        EXPECT_EQ(waves->angle.value, 45u);
        EXPECT_EQ(waves->turn.value, 1);
        EXPECT_FLOAT_EQ(waves->speed.result, 70.0f);  // factor 1.0
    }
    {
        Stored s;
        s.Head(u"DS_LightFX", 1).U32(80).I32(2);
        EffectBase(s, 1);
        auto light = ReadAs<DS_LightFX>(s.Take(), left);
        ASSERT_TRUE(light);
        EXPECT_EQ(left, 0u);
        EXPECT_FLOAT_EQ(light->multiplier.result, 0.8f);
        EXPECT_EQ(light->mode.value, 2);
    }
    {
        Stored s;
        s.Head(u"DS_WaterFX", 1).U32(1).U32(2).U32(3).U32(4).U32(5).U32(6).U32(7);
        s.U32(0x00112233).Link(u"C:\\bump.png", 12);
        EffectBase(s, 2);
        auto water = ReadAs<DS_WaterFX>(s.Take(), left);
        ASSERT_TRUE(water);
        EXPECT_EQ(left, 0u);
        EXPECT_EQ(water->depth.value, 1u);
        EXPECT_EQ(water->bumpStrength.value, 2u);
        EXPECT_EQ(water->waveLength.value, 3u);
        EXPECT_EQ(water->waveSpeed.value, 4u);
        EXPECT_EQ(water->angle.value, 5u);
        EXPECT_EQ(water->shadows.value, 6u);
        EXPECT_EQ(water->highlight.value, 7u);
        EXPECT_EQ(water->colour.value, 0x00112233u);
        EXPECT_EQ(water->bumpImage.ident, 12u);
        EXPECT_FLOAT_EQ(water->scale.result, 0.5f);  // the stored 25 over the member's 30
    }
}

// ---- the pattern brush's twin

// "DS_PatternBrush" 1 and its fields over a base record of `baseVersion`.
void PatternBrush(Stored& s, int32_t baseVersion) {
    s.Head(u"DS_PatternBrush", 1).Link(u"C:\\tiles.png", 99).I32(1).I32(0).U32(45);
    s.U32(200).U32(10).U32(20);
    EffectBase(s, baseVersion);
}

TEST(PatternBrushCRecord, HoldsTheCompletePatternBrushRecord) {
    for (int32_t baseVersion : {1, 3}) {
        SCOPED_TRACE(baseVersion);
        Stored s;
        s.Head(u"DS_PatternBrushC", 1);
        PatternBrush(s, baseVersion);
        const Bytes bytes = s.Take();
        size_t left = 1;
        auto brush = ReadAs<DS_PatternBrushC>(bytes, left);
        ASSERT_NE(brush, nullptr);
        EXPECT_EQ(left, 0u);
        EXPECT_EQ(brush->pattern.path, u"C:\\tiles.png");
        EXPECT_EQ(brush->pattern.ident, 99u);
        EXPECT_EQ(brush->flipY.value, 1);
        EXPECT_EQ(brush->flipX.value, 0);
        EXPECT_EQ(brush->angle.value, 45u);
        EXPECT_FLOAT_EQ(brush->patternScale.result, 2.0f);
        EXPECT_FLOAT_EQ(brush->offsetX.result, -0.1f);
        EXPECT_FLOAT_EQ(brush->offsetY.result, 0.2f);
        ExpectEffectBase(*brush, baseVersion, 0.02f);
        if (baseVersion == 3) {
            EXPECT_EQ(test::Saved(*brush), bytes);
        }
    }
}

TEST(PatternBrushCRecord, AnotherLayoutStopsWithTheDocumentError) {
    // The brush's fields straight in the twin's record, and the effect base in place of
    // the brush's record: both are refused where the brush's record should begin.
    Stored direct;
    direct.Head(u"DS_PatternBrushC", 1).Link(u"C:\\tiles.png", 99).I32(1).I32(0).U32(45);
    direct.U32(200).U32(10).U32(20);
    EffectBase(direct, 1);
    Stored baseOnly;
    baseOnly.Head(u"DS_PatternBrushC", 1);
    EffectBase(baseOnly, 3);
    for (const Bytes& bytes : {direct.Take(), baseOnly.Take()}) {
        const std::string reason = test::ReadFails(bytes, ReadLayer);
        EXPECT_NE(reason.find("expected a \"DS_PatternBrush\" record"), std::string::npos) << reason;
    }
}

// ---- the radial wave's versions

// "DS_RadialWaveFX" with amplitude 10, frequency 20, wavelength 30 and, when given, the
// direction, then "DS_CentralBased" 1 (centre 640, 512, 0) over a version-2 base.
Bytes RadialWave(int32_t version, bool withDirection) {
    Stored s;
    s.Head(u"DS_RadialWaveFX", version).U32(10).U32(20).U32(30);
    if (withDirection) s.I32(1);
    s.Head(u"DS_CentralBased", 1).F32(640).F32(512).F32(0);
    EffectBase(s, 2);
    return s.Take();
}

TEST(RadialWaveRecord, VersionOneHasNoDirection) {
    struct Case {
        int32_t version;
        int direction;
    } const cases[] = {{1, 0}, {2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        size_t left = 1;
        auto wave = ReadAs<DS_RadialWaveFX>(RadialWave(c.version, c.version >= 2), left);
        ASSERT_NE(wave, nullptr);
        EXPECT_EQ(left, 0u);
        EXPECT_FLOAT_EQ(wave->amplitude.result, 0.0025f);
        EXPECT_FLOAT_EQ(wave->frequency.result, 0.003f);
        EXPECT_FLOAT_EQ(wave->wavelength.result, 55.0f);
        EXPECT_EQ(wave->direction.value, c.direction);
        EXPECT_EQ(wave->centre.value, (D3DXVECTOR3{640, 512, 0}));
        ExpectEffectBase(*wave, 2, 1.0f);
    }
    // A version-1 record that does hold a direction stops at the centre record.
    for (int direction : {0, 1}) {
        Stored s;
        s.Head(u"DS_RadialWaveFX", 1).U32(10).U32(20).U32(30).I32(direction);
        s.Head(u"DS_CentralBased", 1).F32(640).F32(512).F32(0);
        EffectBase(s, 2);
        const std::string reason = test::ReadFails(s.Take(), ReadLayer);
        EXPECT_NE(reason.find("expected a \"DS_CentralBased\" record"), std::string::npos) << reason;
    }
}

// ---- broken records

TEST(EffectRecord, EveryCutRecordStopsWithTheDocumentError) {
    Stored twin;
    twin.Head(u"DS_PatternBrushC", 1);
    PatternBrush(twin, 1);
    for (const Bytes& bytes : {Fire(3, 3), Fire(2, 2), Move(2), twin.Take()}) {
        test::EveryCutFails(bytes, ReadLayer);
    }
}

TEST(EffectRecord, AHugeStringLengthInTheMaskStopsWithTheDocumentError) {
    Stored s;
    s.Head(u"DS_LightFX", 1).U32(40).I32(0);
    s.Head(u"DS_FX_Constructor", 3).U32(70).I32(0);
    Bytes bytes = s.Take();
    // A GUID string head claiming 0x7FFFFFF0 code units.
    for (uint8_t b : {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0x7F}) bytes.push_back(b);
    bytes.resize(bytes.size() + 64, 0x41);
    size_t offset = 0;
    EXPECT_FALSE(test::ReadFails(bytes, ReadLayer, &offset).empty());
    EXPECT_LE(offset, bytes.size() - 64);
}

}  // namespace
}  // namespace lumetra
