/*
 * Checks ParseWave, which turns RIFF WAVE bytes into a format and a view of the samples, or into
 * nothing with a message in its error argument. The last argument of WavBytes and PutChunk is the
 * size written into the chunk header, which can differ from the bytes given.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/audio/AudioTestSupport.h"
#include "platform/audio/WaveFile.h"

namespace lumetra {
namespace {

using audio::ParseWave;
using audio::SampleType;
using test::Bytes;
using test::FormatChunk;
using test::WavBytes;

TEST(WaveFile, ReadsFormatAndDataByTheirRealSizes) {
    const Bytes data = {1, 2, 3, 4, 5, 6, 7, 8};
    struct Case {
        Bytes fmt;
        SampleType type;
        uint16_t channels;
    } const cases[] = {
        {FormatChunk(1, 1, 22050, 16, 16), SampleType::S16, 1},
        {FormatChunk(1, 2, 22050, 16, 18), SampleType::S16, 2},
        {FormatChunk(1, 2, 22050, 16, 40), SampleType::S16, 2},
        {FormatChunk(3, 1, 22050, 32, 18), SampleType::F32, 1},
        {FormatChunk(3, 2, 22050, 32, 40), SampleType::F32, 2},
        {FormatChunk(1, 1, 22050, 8), SampleType::U8, 1},
        {FormatChunk(1, 2, 22050, 24), SampleType::S24, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fmt.size());
        std::string error;
        // The declared size 8 matches the 8 data bytes, so the cases differ only in the fmt chunk,
        // of 16, 18 or 40 bytes.
        const Bytes bytes = WavBytes(c.fmt, data, 8);
        const auto wave = ParseWave(bytes, error);
        ASSERT_TRUE(wave) << error;
        EXPECT_EQ(wave->format.type, c.type);
        EXPECT_EQ(wave->format.channels, c.channels);
        EXPECT_EQ(wave->format.sampleRate, 22050u);
        // Whole frames only: 24-bit stereo keeps one 6-byte frame of the 8 bytes.
        const size_t frame = audio::BytesPerFrame(wave->format);
        // Of 8 bytes, 16-bit mono and float stereo keep 8; 24-bit stereo keeps 6.
        EXPECT_EQ(wave->samples.size(), 8 / frame * frame);
        // The samples point into the input rather than a copy; the data chunk is last, so its
        // bytes end the buffer.
        EXPECT_EQ(wave->samples.data(), bytes.data() + bytes.size() - 8);
    }
}

TEST(WaveFile, SkipsOtherChunksAndHonoursPadBytes) {
    Bytes b;
    test::PutId(b, "RIFF");
    test::Put32(b, 0);
    test::PutId(b, "WAVE");
    // After this odd chunk, a reader that did not skip the pad byte would take the next chunk id
    // one byte early.
    test::PutChunk(b, "LIST", {'a', 'b', 'c'}, 3);  // odd: one pad byte follows
    test::PutChunk(b, "data", {9, 9, 8, 8}, 4);     // data before fmt
    test::PutChunk(b, "fmt ", FormatChunk(1, 1, 8000, 16), 16);
    test::PutChunk(b, "cue ", {1, 2}, 2);
    // The RIFF size covers everything after its 8-byte id and size field, so it is patched in once
    // every chunk is written.
    const uint32_t riff = static_cast<uint32_t>(b.size() - 8);
    std::memcpy(&b[4], &riff, 4);
    std::string error;
    const auto wave = ParseWave(b, error);
    ASSERT_TRUE(wave) << error;
    EXPECT_EQ(wave->samples.size(), 4u);
    // Sample 9 comes from the data chunk, although that chunk precedes fmt.
    EXPECT_EQ(wave->samples[0], 9);
}

TEST(WaveFile, RefusesBrokenFiles) {
    const Bytes good = test::MonoWav(0.01, 8000, 0.5);
    const Bytes data(100, 1);
    const auto cut = [&](size_t n) { return Bytes(good.begin(), good.begin() + n); };
    Bytes riffOnly = good;
    std::memcpy(&riffOnly[0], "RIFX", 4);
    // Cut lengths count a 12-byte RIFF header, an 8-byte chunk header and a 16-byte fmt body, so
    // 12 + 8 + 10 stops inside fmt.
    struct Case {
        const char* what;
        Bytes bytes;
    } const cases[] = {
        {"empty", {}},
        {"RIFF header only", cut(8)},
        {"cut in the fmt chunk", cut(12 + 8 + 10)},
        {"cut before the data chunk", cut(12 + 8 + 16)},
        {"cut in the data chunk", cut(good.size() - 10)},
        {"big-endian form", riffOnly},
        {"fmt of 14 bytes", WavBytes(Bytes(14, 0), data, 100)},
        {"data size beyond the bytes", WavBytes(FormatChunk(1, 1, 8000, 16), data, 1000)},
        {"zero-length data", WavBytes(FormatChunk(1, 1, 8000, 16), {}, 0)},
        {"data shorter than a frame", WavBytes(FormatChunk(1, 2, 8000, 16), {1, 2}, 2)},
        {"compressed format", WavBytes(FormatChunk(2, 1, 8000, 4), data, 100)},
        {"12-bit PCM", WavBytes(FormatChunk(1, 1, 8000, 12), data, 100)},
        {"three channels", WavBytes(FormatChunk(1, 3, 8000, 16), data, 100)},
        {"no channels", WavBytes(FormatChunk(1, 0, 8000, 16), data, 100)},
        {"rate 0", WavBytes(FormatChunk(1, 1, 0, 16), data, 100)},
        {"extensible of 18 bytes", WavBytes(FormatChunk(0xFFFE, 1, 8000, 16, 18), data, 100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        // A refusal must also leave a message.
        EXPECT_FALSE(ParseWave(c.bytes, error));
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace lumetra
