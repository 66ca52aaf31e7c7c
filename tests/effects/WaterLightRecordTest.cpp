// The stored forms of the underwater and lake lights, written here byte by byte as documents
// hold them, read through the light registry.

#include <gtest/gtest.h>

#include "StoredBytes.h"
#include "lights/WaterLights.h"
#include "show/Registries.h"

namespace lumetra {
namespace {

using test::Bytes;
using test::Stored;

std::unique_ptr<DS_2D_Light> ReadLight(const Bytes& bytes, size_t& left) {
    ResourceBuffer buffer(bytes);
    DS_IOF_R<ResourceBuffer> archive(&buffer);
    auto light = ReadRegisteredItem(archive, LightRegistry());
    left = buffer.Remaining();
    return light;
}

template <class T>
T* As(const std::unique_ptr<DS_2D_Light>& light) {
    auto* typed = dynamic_cast<T*>(light.get());
    EXPECT_NE(typed, nullptr);
    return typed;
}

void ReadLightOnly(const Bytes& bytes) {
    size_t left = 0;
    ReadLight(bytes, left);
}

// The plain light's record: version 1 holds nothing, version 2 the picture.
void PlainLight(Stored& s, int32_t version) {
    s.Head(u"DS_2D_Light", version);
    if (version >= 2) s.Link(u"C:\\lake.jpg", 0x01D9000000000001);
}

// ---- the underwater light

Bytes UnderwaterV1(uint32_t speed) {
    Stored s;
    s.Head(u"FakeUndervater", 1).U32(speed);
    PlainLight(s, 1);
    return s.Take();
}

// The embedded "DS_UnderwaterFX" 1 (amplitude 60, frequency 70) over a version-3 base
// (speed 40, scale 60).
void UnderwaterEffect(Stored& s) {
    s.Head(u"DS_UnderwaterFX", 1).U32(60).U32(70);
    s.Head(u"DS_FX_Constructor", 3).U32(40).I32(0).Str(u"{00000000-0000-0000-0000-000000000001}");
    s.Str(u"").Byte(1).Link(u"common_res.dll", 88).U32(60);
    for (int i = 0; i < 12; ++i) s.F32(0);
    s.I32(0);
    s.Head(u"DS_ABObj_Constructor", 1).Str(u"");
}

Bytes UnderwaterV2() {
    Stored s;
    s.Head(u"FakeUndervater", 2);
    UnderwaterEffect(s);
    PlainLight(s, 2);
    return s.Take();
}

TEST(UnderwaterLightRecord, VersionOneKeepsTheSpeedDoubled) {
    struct Case {
        uint32_t stored, speed;
    } const cases[] = {{51, 25}, {50, 25}, {0, 0}, {0xFFFFFFFF, 0x7FFFFFFF}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        size_t left = 1;
        auto light = ReadLight(UnderwaterV1(c.stored), left);
        auto* water = As<FakeUndervater>(light);
        ASSERT_NE(water, nullptr);
        EXPECT_EQ(left, 0u);
        EXPECT_EQ(water->effect.speed.value, c.speed);
        EXPECT_FLOAT_EQ(water->effect.speed.result, static_cast<float>(c.speed));
        // The rest of the effect keeps its defaults.
        EXPECT_FLOAT_EQ(water->effect.amplitude.result, 0.00625f);
        EXPECT_FLOAT_EQ(water->effect.frequency.result, 0.101f);
        EXPECT_EQ(water->effect.effect.ident, 88u);
        EXPECT_EQ(water->picture.ident, 5u);  // a version-1 plain light: the default picture
    }
}

TEST(UnderwaterLightRecord, VersionTwoHoldsTheWholeEffect) {
    const Bytes bytes = UnderwaterV2();
    size_t left = 1;
    auto light = ReadLight(bytes, left);
    auto* water = As<FakeUndervater>(light);
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(water->effect.speed.value, 40u);
    EXPECT_FLOAT_EQ(water->effect.amplitude.result, 60 * 0.000125f);
    EXPECT_FLOAT_EQ(water->effect.frequency.result, 70 * 0.002f + 0.001f);
    EXPECT_EQ(water->effect.mask.guid, u"{00000000-0000-0000-0000-000000000001}");
    EXPECT_FLOAT_EQ(water->effect.scale.result, 1.2f);
    EXPECT_EQ(water->picture.path, u"C:\\lake.jpg");
    // The effect is written back as it was read.
    Stored effect;
    UnderwaterEffect(effect);
    EXPECT_EQ(test::Saved(water->effect), effect.Take());
}

// ---- the lake light

// "FakeLake2D" at `version`: from version 2 the parameters (texture scale, wave speed,
// horizon, bump fade, haze alpha, haze fade: 11 to 16; wave height 17, reflection shift 18,
// placement mode −2, haze colour 0x00AABBCC); the bump GUID, name and flag; the plain light.
Bytes Lake(int32_t version, char flag = 0) {
    Stored s;
    s.Head(u"FakeLake2D", version);
    if (version >= 2) {
        for (uint32_t v = 11; v <= 18; ++v) s.U32(v);
        s.I32(-2).U32(0x00AABBCC);
    }
    s.Str(u"{ABCDEF01-2345-6789-ABCD-EF0123456789}").Str(u"ripples").Byte(flag);
    PlainLight(s, 2);
    return s.Take();
}

TEST(LakeLightRecord, ReadsTheParametersInTheirStoredOrder) {
    size_t left = 1;
    auto light = ReadLight(Lake(2), left);
    auto* lake = As<FakeLake2D>(light);
    ASSERT_NE(lake, nullptr);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(lake->textureScale.value, 11u);
    EXPECT_EQ(lake->waveSpeed.value, 12u);
    EXPECT_FLOAT_EQ(lake->waveSpeed.result, 0.24f);
    EXPECT_EQ(lake->horizon.value, 13u);
    EXPECT_FLOAT_EQ(lake->horizon.result, 0.5f - 0.065f);
    EXPECT_EQ(lake->bumpFade.value, 14u);
    EXPECT_EQ(lake->hazeAlpha.value, 15u);
    EXPECT_FLOAT_EQ(lake->hazeAlpha.result, 0.12f);
    EXPECT_EQ(lake->hazeFade.value, 16u);
    EXPECT_EQ(lake->waveHeight.value, 17u);
    EXPECT_EQ(lake->reflectionShift.value, 18u);
    EXPECT_EQ(lake->placementMode.value, -2);
    EXPECT_EQ(lake->hazeColour.value, 0x00AABBCCu);
    EXPECT_EQ(lake->bump.guid, u"{ABCDEF01-2345-6789-ABCD-EF0123456789}");
    EXPECT_EQ(lake->bump.name, u"ripples");
    EXPECT_FALSE(lake->bump.flag);
    EXPECT_EQ(lake->picture.path, u"C:\\lake.jpg");
}

TEST(LakeLightRecord, VersionOneKeepsTheDefaultsAndReadsTheBump) {
    size_t left = 1;
    auto light = ReadLight(Lake(1, 1), left);
    auto* lake = As<FakeLake2D>(light);
    ASSERT_NE(lake, nullptr);
    EXPECT_EQ(left, 0u);
    EXPECT_FLOAT_EQ(lake->waveSpeed.result, 1.0f);
    EXPECT_FLOAT_EQ(lake->textureScale.result, 1.0f);
    EXPECT_FLOAT_EQ(lake->horizon.result, 0.375f);
    EXPECT_FLOAT_EQ(lake->bumpFade.result, 1.0f);
    EXPECT_FLOAT_EQ(lake->hazeAlpha.result, 0.248f);
    EXPECT_FLOAT_EQ(lake->hazeFade.result, 0.58f);
    EXPECT_EQ(lake->waveHeight.value, 25u);
    EXPECT_EQ(lake->reflectionShift.value, 7u);
    EXPECT_EQ(lake->placementMode.value, 1);
    EXPECT_EQ(lake->hazeColour.value, 0x408000u);
    EXPECT_EQ(lake->bump.name, u"ripples");
    EXPECT_TRUE(lake->bump.flag);
}

TEST(WaterLightRecord, EveryCutRecordStopsWithTheDocumentError) {
    for (const Bytes& bytes : {UnderwaterV1(51), UnderwaterV2(), Lake(2), Lake(1)}) {
        test::EveryCutFails(bytes, ReadLightOnly);
    }
}

}  // namespace
}  // namespace lumetra
