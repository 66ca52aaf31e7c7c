// The stored forms of the lights, written here byte by byte as documents hold them, at their
// oldest and newest versions; and cut records.

#include <gtest/gtest.h>

#include "lights/FlameLight.h"
#include "lights/GlassBallLight.h"
#include "lights/MatrixCodeLight.h"
#include "lights/WaterRingLight.h"
#include "support/HandWrittenRecords.h"

namespace lumetra {
namespace {

using test::HandWritten;

// Reads the record's bytes as one whole document through the light registry. The tests treat a
// null result as a failed read and stop there with ASSERT_NE.
template <class T>
std::unique_ptr<T> ReadLight(const HandWritten& record) {
    return test::ReadWhole<T>(LightRegistry(), record.Bytes());
}

// Checks the base-light values that every record below ends with through PlainLight: the picture's
// path and ident, and a camera zoom of 130. A light whose own fields were misread usually shifts
// these as well.
void ExpectPlainLightBase(const DS_2D_Light& light) {
    EXPECT_EQ(light.picture.path, u"C:\\pictures\\lake.png");
    EXPECT_EQ(light.picture.ident, 0x01D2A3B4C5D6E7F8u);
    EXPECT_EQ(light.camera.zoom.value, 130u);
}

// Version 2 puts nine values before the scene mode; version 1 has the scene mode alone.
HandWritten WaterRing(int32_t version) {
    HandWritten w;
    w.Head(u"DS_WaterRingLight", version);
    if (version >= 2) {
        // Writes the values 11 to 19 in order. The test reads them back as wave gain, row factor,
        // resolution, drop strength, damping, refraction depth, drop rate, specular level and
        // specular power, so each value shows which field took it.
        for (uint32_t value = 11; value <= 19; ++value) w.U32(value);
    }
    w.I32(1);  // scene mode
    // The comma operator runs PlainLight only for the bytes it appends, then returns the writer
    // itself.
    return w.PlainLight(), w;
}

TEST(WaterRingLightRecord, NineValuesComeBeforeTheSceneMode) {
    auto light = ReadLight<DS_WaterRingLight>(WaterRing(2));
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->sceneMode.value, 1);
    EXPECT_EQ(light->waveGain.value, 11u);
    EXPECT_EQ(light->rowFactor.value, 12u);
    EXPECT_EQ(light->resolution.value, 13u);
    EXPECT_EQ(light->dropStrength.value, 14u);
    EXPECT_EQ(light->damping.value, 15u);
    EXPECT_EQ(light->refractionDepth.value, 16u);
    // The drop rate is stored per minute and read per second: 17 becomes 17 / 60. The specular
    // level 18 becomes 0.18, and the specular power 19 becomes 19 × 0.8.
    EXPECT_FLOAT_EQ(light->dropRate.result, 17.0f / 60.0f);  // drops a minute -> a second
    EXPECT_FLOAT_EQ(light->specularLevel.result, 0.18f);
    EXPECT_FLOAT_EQ(light->specularPower.result, 19 * 0.8f);
    ExpectPlainLightBase(*light);

    auto old = ReadLight<DS_WaterRingLight>(WaterRing(1));
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->sceneMode.value, 1);
    // Version 1 stores none of the nine values, so these are the light's defaults. A drop rate of
    // 0.5 per second means one drop every 2 seconds.
    EXPECT_EQ(old->dropStrength.value, 50u);
    EXPECT_EQ(old->refractionDepth.value, 20u);
    EXPECT_FLOAT_EQ(old->dropRate.result, 0.5f);  // one drop every 2 seconds
    EXPECT_FLOAT_EQ(old->specularPower.result, 40.0f);
    ExpectPlainLightBase(*old);
}

// The fire effect record: version 2 keeps the area and the reserved integer in its own part,
// version 3 in its base record.
void WriteFire(HandWritten& w, int32_t version) {
    // Writes twelve floats from 0.5 to 6.0 in steps of 0.5. They read as four corners of three
    // coordinates each, so corner1 is (0.5, 1, 1.5) and corner4 is (5, 5.5, 6).
    const auto area = [&] {
        for (int i = 1; i <= 12; ++i) w.F32(static_cast<float>(i) * 0.5f);
    };
    w.Head(u"DS_FireFX", version);
    // Version 2 places the area at the start of the fire's own part. Version 3 places it after the
    // constructor's effect and scale.
    if (version == 2) area();
    w.I32(0x112233).I32(0x445566).I32(2);  // colours 1 and 2, mode
    w.Link(u"common_res.dll", 93).Link(u"C:\\fire\\noise.png", 18);
    if (version == 2) w.I32(9);  // reserved
    w.U32(150).U32(20).U32(50);  // density, brightness, texture scale
    // The constructor part carries the same version number as the fire part.
    w.Head(u"DS_FX_Constructor", version);
    // 75 is the fire's speed, checked as fire.speed. It is followed by an integer, the mask's
    // guid, the mask's name and the mask's flag byte.
    w.U32(75).I32(0).Str(u"{6B29FC40-CA47-1067-B31D-00DD010662DA}").Str(u"mask").Byte(1);
    w.Link(u"common_res.dll", 92).U32(40);  // effect, scale
    if (version == 3) {
        area();
        w.I32(9);
    }
    // This name becomes fire.name.
    w.Head(u"DS_ABObj_Constructor", 1).Str(u"flames");
}

// Shimmer bump, effect and its three values; the same in both versions.
void WriteShimmer(HandWritten& w) {
    // The three values read as results: 60 gives a shimmer speed of 0.06, 30 gives a strength of
    // 0.06, and 70 gives a bump scale of 1 − 0.63.
    w.Link(u"common_res.dll", 162).Link(u"common_res.dll", 163).U32(60).U32(30).U32(70);
}

TEST(FlameLightRecord, VersionOneKeepsTheFireSpeedAndTwoPicturesOfItsOwn) {
    HandWritten w;
    // Version 1 stores flamesOn 0, shimmerOn 1 and a flame height of 40.
    w.Head(u"DS_FlameLight", 1).I32(0).I32(1).U32(40);
    // Only version 1 keeps the fire's speed in the flame record. The stored 80 reads as a result
    // of 1.6.
    w.U32(80);  // the fire's speed
    WriteShimmer(w);
    // These two pictures land in oldImage1 and oldImage2. The fire's pattern and noise then take
    // the fixed idents 7 and 8 rather than any stored link.
    w.Link(u"C:\\a.png", 11).Link(u"C:\\b.png", 12);
    w.PlainLight();
    auto light = ReadLight<DS_FlameLight>(w);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->flamesOn.value, 0);
    EXPECT_EQ(light->shimmerOn.value, 1);
    EXPECT_EQ(light->flameHeight.value, 40u);
    EXPECT_EQ(light->fire.speed.value, 80u);
    EXPECT_FLOAT_EQ(light->fire.speed.result, 1.6f);
    EXPECT_EQ(light->fire.pattern.ident, 7u);  // the flame light's pattern
    EXPECT_EQ(light->fire.noise.ident, 8u);
    EXPECT_EQ(light->shimmer.bump.ident, 162u);
    EXPECT_EQ(light->shimmer.effect.ident, 163u);
    EXPECT_FLOAT_EQ(light->shimmer.speed.result, 0.06f);
    EXPECT_FLOAT_EQ(light->shimmer.strength.result, 0.06f);
    EXPECT_FLOAT_EQ(light->shimmer.bumpScale.result, 1.0f - 0.63f);
    EXPECT_EQ(light->oldImage1.path, u"C:\\a.png");
    EXPECT_EQ(light->oldImage2.ident, 12u);
    ExpectPlainLightBase(*light);
}

TEST(FlameLightRecord, VersionTwoReadsTheFireRecordAtEitherOfItsLayouts) {
    for (int32_t fireVersion : {2, 3}) {
        SCOPED_TRACE(fireVersion);
        HandWritten w;
        // Version 2 stores no fire speed of its own. The shimmer part comes first and the whole
        // fire record follows it.
        w.Head(u"DS_FlameLight", 2).I32(1).I32(0).U32(10);
        WriteShimmer(w);
        WriteFire(w, fireVersion);
        w.PlainLight();
        auto light = ReadLight<DS_FlameLight>(w);
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->shimmerOn.value, 0);
        EXPECT_EQ(light->flameHeight.value, 10u);
        EXPECT_EQ(light->shimmer.strength.value, 30u);
        const DS_FireFX& fire = light->fire;
        EXPECT_EQ(fire.colour1.value, 0x112233u);
        EXPECT_EQ(fire.colour2.value, 0x445566u);
        EXPECT_EQ(fire.mode.value, 2);
        EXPECT_EQ(fire.pattern.ident, 93u);  // as stored
        EXPECT_EQ(fire.noise.path, u"C:\\fire\\noise.png");
        // The stored density 150, brightness 20 and texture scale 50 read as 0.5, 0.4 and 0.5.
        EXPECT_FLOAT_EQ(fire.density.result, 0.5f);
        EXPECT_FLOAT_EQ(fire.brightness.result, 0.4f);
        EXPECT_FLOAT_EQ(fire.textureScale.result, 0.5f);
        EXPECT_EQ(fire.speed.value, 75u);
        EXPECT_EQ(fire.mask.guid, u"{6B29FC40-CA47-1067-B31D-00DD010662DA}");
        EXPECT_EQ(fire.mask.name, u"mask");
        EXPECT_TRUE(fire.mask.flag);
        EXPECT_EQ(fire.effect.ident, 92u);
        EXPECT_FLOAT_EQ(fire.scale.result, 0.8f);
        EXPECT_EQ(fire.area.corner1.value, (D3DXVECTOR3{0.5f, 1.0f, 1.5f}));
        EXPECT_EQ(fire.area.corner4.value, (D3DXVECTOR3{5.0f, 5.5f, 6.0f}));
        EXPECT_EQ(fire.reserved.value, 9);
        EXPECT_EQ(fire.name, u"flames");
        ExpectPlainLightBase(*light);
    }
}

TEST(GlassBallLightRecord, ReadsItsFieldsInOrder) {
    HandWritten w;
    w.Head(u"DS_GlassBallLight", 1);
    w.Link(u"common_res.dll", 158).Link(u"common_res.dll", 159).Link(u"common_res.dll", 160);
    w.Link(u"C:\\backdrop.png", 5);
    // A stored motion speed of 25 reads as a result of 1.5.
    w.U32(25);                             // motion speed
    w.I32(-30).I32(40);                    // ball position
    w.U32(120).U32(10);                    // size, bulge
    // Motion mode 2 reads as kScrollOtherWay.
    w.I32(0).I32(1).I32(1).I32(1).I32(2);  // highlights, shadow, backdrop mode, motion mode
    // The two colours follow the five integers: colour1 is 0x0000FF and colour2 is 0x00FF00.
    w.I32(0x0000FF).I32(0x00FF00);
    w.PlainLight();
    auto light = ReadLight<DS_GlassBallLight>(w);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->highlight1.ident, 158u);
    EXPECT_EQ(light->highlight2.ident, 159u);
    EXPECT_EQ(light->shadow.ident, 160u);
    EXPECT_EQ(light->backdrop.path, u"C:\\backdrop.png");
    EXPECT_FLOAT_EQ(light->motionSpeed.result, 1.5f);
    EXPECT_EQ(light->ballPosition.value, (tagPOINT{-30, 40}));
    EXPECT_EQ(light->size.value, 120u);
    EXPECT_EQ(light->bulge.value, 10u);
    EXPECT_EQ(light->highlight1On.value, 0);
    EXPECT_EQ(light->highlight2On.value, 1);
    EXPECT_EQ(light->shadowOn.value, 1);
    EXPECT_EQ(light->backdropMode.value, 1);
    EXPECT_EQ(light->motionMode.value, DS_GlassBallLight::kScrollOtherWay);
    EXPECT_EQ(light->colour1.value, 0x0000FFu);
    EXPECT_EQ(light->colour2.value, 0x00FF00u);
    // effectOff is never written, so after reading it keeps its default of 0.
    EXPECT_EQ(light->effectOff.value, 0);  // never stored
    ExpectPlainLightBase(*light);
}

HandWritten MatrixCode(int32_t version) {
    HandWritten w;
    w.Head(u"DS_MatrixCodeLight", version);
    // The same values are written for both versions. Only the glyph link after the opacity differs
    // between them.
    w.U32(8).U32(30).U32(5);  // cell size, speed, flicker count
    w.I32(1).I32(1).I32(0);   // glitches, background mode, start mode
    w.I32(0x00FF00).I32(0xFFFFFF);
    w.U32(40);  // opacity
    // Only version 2 stores the glyph picture. With version 1 the test expects the ident 40.
    if (version >= 2) w.Link(u"C:\\glyphs.png", 77);
    return w.PlainLight(), w;
}

TEST(MatrixCodeLightRecord, TheGlyphImageComesWithVersionTwo) {
    for (int32_t version : {1, 2}) {
        SCOPED_TRACE(version);
        auto light = ReadLight<DS_MatrixCodeLight>(MatrixCode(version));
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->cellSize.value, 8u);
        EXPECT_EQ(light->speed.value, 30u);
        EXPECT_EQ(light->flickerCount.value, 5u);
        EXPECT_EQ(light->glitches.value, 1);
        EXPECT_EQ(light->backgroundMode.value, DS_MatrixCodeLight::kBlackByBrightness);
        EXPECT_EQ(light->startMode.value, DS_MatrixCodeLight::kAboveTheTop);
        EXPECT_EQ(light->glyphColour.value, 0x00FF00u);
        EXPECT_EQ(light->glowColour.value, 0xFFFFFFu);
        // A stored opacity of 40 reads as a result of 0.6.
        EXPECT_FLOAT_EQ(light->opacity.result, 0.6f);
        EXPECT_EQ(light->glyphImage.ident, version >= 2 ? 77u : 40u);
        ExpectPlainLightBase(*light);
    }
}

// Builds a version 2 flame record that holds a version 3 fire record, so the cuts also fall inside
// the nested fire and constructor parts.
TEST(LightRecords, EveryCutRecordRaisesTheDocumentError) {
    HandWritten flame;
    flame.Head(u"DS_FlameLight", 2).I32(1).I32(1).U32(0);
    WriteShimmer(flame);
    WriteFire(flame, 3);
    flame.PlainLight();
    for (const HandWritten& record : {WaterRing(2), MatrixCode(2), flame}) {
        // Each of the three records goes to ExpectEveryCutFails. As the test's name states, every
        // shortened copy of the record must raise the document error rather than yield a light.
        test::ExpectEveryCutFails(LightRegistry(), record.Bytes());
    }
}

}  // namespace
}  // namespace lumetra
