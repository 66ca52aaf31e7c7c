/*
 * Checks the base helpers: the seeded sequence and range of the random generator, round trips
 * between UTF-8 and UTF-16 with replacement of bad input, and TruncToInt32 on in-range,
 * out-of-range and NaN values.
 */
#include <gtest/gtest.h>

#include "base/DsString.h"
#include "base/Random.h"
#include "base/Types.h"

namespace lumetra {
namespace {

TEST(Random, FollowsTheRuntimeGeneratorWithItsRange) {
    // The first values of the runtime generator after seed 1, and after seed 42.
    ds_srand(1);
    EXPECT_EQ(ds_rand(), 41);
    EXPECT_EQ(ds_rand(), 18467);
    EXPECT_EQ(ds_rand(), 6334);
    ds_srand(42);
    EXPECT_EQ(ds_rand(), 175);
    // Over 100000 draws the largest value must reach kRandMax, showing that the top of the range
    // is actually produced.
    int highest = 0;
    for (int i = 0; i < 100000; ++i) highest = std::max(highest, ds_rand());
    EXPECT_EQ(highest, kRandMax);
    ds_srand(7);
    const float v = RandomBetween(-1.0f, 1.0f);
    ds_srand(7);
    // Reseeding with 7 repeats the draw, so RandomBetween must equal that one draw scaled by 32767
    // onto the range -1 to 1.
    EXPECT_FLOAT_EQ(v, -1.0f + 2.0f * ds_rand() / 32767.0f);
}

TEST(DsString, Utf8RoundTripAndReplacement) {
    const ds_string text = u"Lake \u00E9t\u00E9 \U0001F30A";
    EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
    EXPECT_EQ(Utf16ToUtf8(ds_string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(Utf8ToUtf16("a\xFF" "b"), u"a\uFFFDb");
    EXPECT_EQ(Utf8ToUtf16("\xE2\x82"), u"\uFFFD\uFFFD");  // cut-off sequence
    EXPECT_FALSE(IsWellFormedUtf16(ds_string(1, char16_t(0xDC00))));
    EXPECT_TRUE(IsWellFormedUtf16(text));
}

TEST(TruncToInt32, DefinedForEveryInput) {
    EXPECT_EQ(TruncToInt32(254.9), 254);
    EXPECT_EQ(TruncToInt32(-0.9), 0);
    // A value too large for int32 and NaN both give INT32_MIN.
    EXPECT_EQ(TruncToInt32(1e12), INT32_MIN);
    EXPECT_EQ(TruncToInt32(std::nan("")), INT32_MIN);
}

}  // namespace
}  // namespace lumetra
