// The squish-free DXT decoder (used where libsquish is missing, as in the Windows build)
// against libsquish itself: the same bytes for random blocks of every kind, including the
// three-colour DXT1 blocks, both DXT5 alpha modes and images whose size is not a multiple of 4.
#include "platform/render/DxtDecode.h"

#include <gtest/gtest.h>
#include <squish.h>

#include <random>
#include <vector>

namespace lumetra {
namespace {

TEST(DxtDecodeTest, GivesLibsquishsBytesForRandomBlocks) {
    std::mt19937 random(7);
    const struct {
        DxtKind kind;
        int flags;
        int blockBytes;
    } kinds[] = {{DxtKind::Dxt1, squish::kDxt1, 8},
                 {DxtKind::Dxt3, squish::kDxt3, 16},
                 {DxtKind::Dxt5, squish::kDxt5, 16}};
    const std::pair<int, int> sizes[] = {{16, 16}, {5, 7}, {1, 1}, {12, 2}};
    for (const auto& k : kinds) {
        for (const auto& [w, h] : sizes) {
            const size_t blocks = size_t((w + 3) / 4) * ((h + 3) / 4);
            std::vector<uint8_t> data(blocks * k.blockBytes);
            for (uint8_t& b : data) b = uint8_t(random());
            std::vector<uint8_t> ours(size_t(w) * h * 4), theirs(ours.size());
            DecodeDxtImage(ours.data(), w, h, data.data(), k.kind);
            squish::DecompressImage(theirs.data(), w, h, data.data(), k.flags);
            EXPECT_EQ(ours, theirs) << "kind " << k.flags << " size " << w << "x" << h;
        }
    }
}

TEST(DxtDecodeTest, BothColourOrdersAndAlphaModesAreCovered) {
    // Random blocks would nearly always take one branch of each: force the other ones.
    std::vector<uint8_t> dxt5 = {10, 200, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00,  // 6-alpha mode
                                 0x00, 0x10, 0xFF, 0xFF, 0xE4, 0xE4, 0xE4, 0xE4};
    std::vector<uint8_t> dxt1 = {0x00, 0x10, 0xFF, 0xFF, 0x1B, 0x1B, 0x1B, 0x1B};  // 3 colours
    std::vector<uint8_t> ours(64), theirs(64);
    DecodeDxtImage(ours.data(), 4, 4, dxt5.data(), DxtKind::Dxt5);
    squish::DecompressImage(theirs.data(), 4, 4, dxt5.data(), squish::kDxt5);
    EXPECT_EQ(ours, theirs);
    DecodeDxtImage(ours.data(), 4, 4, dxt1.data(), DxtKind::Dxt1);
    squish::DecompressImage(theirs.data(), 4, 4, dxt1.data(), squish::kDxt1);
    EXPECT_EQ(ours, theirs);
    EXPECT_EQ(ours[3], 0);  // pixel 0 takes index 3: in a three-colour block, transparent black
}

}  // namespace
}  // namespace lumetra
