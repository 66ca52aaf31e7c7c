// The stored form of the wave-sound layer, written here byte by byte as documents hold it.

#include <gtest/gtest.h>

#include "document/ArchiveVisitors.h"
#include "support/RecordBytes.h"
#include "sound/SoundCtrl.h"

namespace lumetra {
namespace {

using test::Bytes;
using test::ReadLayer;

// "DS_WAV_Constructor" with its file link, then the complete "DS_Sound_Ctrl" record, which
// ends with the complete "DS_ABObj_Constructor" record (class name, version, name).
Bytes StoredLayer(int32_t wavVersion, int32_t ctrlVersion, uint32_t playMode) {
    // The bytes go through the same DS_IOF_W writer that saving uses; each lambda copies its value
    // because the writer's methods take pointers.
    ByteSink sink;
    DS_IOF_W<ByteSink> a(&sink);
    const auto str = [&](ds_string s) { a.WriteString(&s); };
    const auto i32 = [&](int32_t v) { a.WriteInt(&v); };
    const auto u32 = [&](uint32_t v) { a.WriteUInt(&v); };
    str(u"DS_WAV_Constructor");
    i32(wavVersion);
    str(u"C:\\sounds\\birds.wav");
    // The file link is the path followed by a 64-bit identifier whose eight bytes all differ, so a
    // swapped or cut read cannot compare equal.
    uint64_t ident = 0x01D2A3B4C5D6E7F8;
    a.WriteQword(&ident);
    str(u"DS_Sound_Ctrl");
    i32(ctrlVersion);
    u32(80);  // volume
    u32(20);  // pan
    // Play mode goes out as an unsigned long; the 0xFFFFFFFF case reads back as -1, so the reader
    // holds it as a signed value.
    a.WriteULong(&playMode);
    u32(2);  // minimum interval
    u32(7);  // maximum interval
    str(u"DS_ABObj_Constructor");
    i32(1);
    str(u"Birds");
    return sink.Take();
}

TEST(WavRecord, ReadsThroughTheLayerRegistryAtAnyVersion) {
    struct Case {
        int32_t wavVersion, ctrlVersion;
        uint32_t playMode;
        int expectedMode;
    } const cases[] = {{1, 2, 1, 1}, {1, 1, 0, 0}, {7, 3, 0xFFFFFFFF, -1}};
    // Cases include versions 7 and 3, above the 1 and 2 that Save writes; every field must come
    // through unchanged at each.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wavVersion);
        // Starting at 1 makes the check below fail if ReadLayer never sets it; 0 means the record
        // was read down to its name.
        size_t left = 1;
        auto layer = ReadLayer(StoredLayer(c.wavVersion, c.ctrlVersion, c.playMode), left);
        EXPECT_EQ(left, 0u);
        auto* wav = dynamic_cast<DS_WAV_Constructor*>(layer.get());
        ASSERT_NE(wav, nullptr);
        EXPECT_EQ(wav->soundFile.path, u"C:\\sounds\\birds.wav");
        EXPECT_EQ(wav->soundFile.ident, 0x01D2A3B4C5D6E7F8u);
        EXPECT_EQ(wav->volume.value, 80u);
        EXPECT_EQ(wav->pan.value, 20u);
        EXPECT_EQ(wav->playMode.value, c.expectedMode);
        EXPECT_EQ(wav->minInterval.value, 2u);
        EXPECT_EQ(wav->maxInterval.value, 7u);
        EXPECT_EQ(wav->name, u"Birds");
    }
}

TEST(WavRecord, SaveWritesVersionOneAroundSoundControlVersionTwo) {
    size_t left = 0;
    // Exact byte equality needs an input that carries the versions Save writes, wav 1 around
    // control 2.
    const Bytes stored = StoredLayer(1, 2, 1);
    auto layer = ReadLayer(stored, left);
    ByteSink sink;
    DS_IOF_W<ByteSink> archive(&sink);
    layer->Save(archive);
    EXPECT_EQ(sink.Take(), stored);
}

TEST(WavRecord, DefaultsAndClonesKeepTheValues) {
    DS_WAV_Constructor fresh;
    EXPECT_EQ(fresh.volume.value, 100u);
    EXPECT_EQ(fresh.pan.value, 50u);
    EXPECT_EQ(fresh.playMode.value, 0);
    EXPECT_EQ(fresh.minInterval.value, 0u);
    EXPECT_EQ(fresh.maxInterval.value, 5u);

    size_t left = 0;
    auto layer = ReadLayer(StoredLayer(1, 2, 1), left);
    // The clone must keep the fields read from the record, including the name from the embedded
    // DS_ABObj_Constructor record.
    auto copy = layer->Clone();
    auto* wav = dynamic_cast<DS_WAV_Constructor*>(copy.get());
    ASSERT_NE(wav, nullptr);
    EXPECT_EQ(wav->soundFile.path, u"C:\\sounds\\birds.wav");
    EXPECT_EQ(wav->pan.value, 20u);
    EXPECT_EQ(wav->playMode.value, 1);
    EXPECT_EQ(wav->name, u"Birds");
}

}  // namespace
}  // namespace lumetra
