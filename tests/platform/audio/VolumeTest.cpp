/*
 * Checks the level arithmetic: how a volume setting and mute become master and music levels in
 * millibels, how a layer's pan and volume settings map, and how millibels and pans turn into
 * linear channel gains. The tables fit master = (volume − 100) × 50 and music = (volume − 100) ×
 * 40. Mute always gives −10000, and any setting above 100 comes out as 100 would.
 */
#include <gtest/gtest.h>

#include "platform/audio/Volume.h"

namespace lumetra::audio {
namespace {

TEST(Volume, ScalesGiveTheDocumentedLevels) {
    struct Case {
        uint32_t volume;
        bool mute;
        int32_t master;
        int32_t music;
    };
    const Case cases[] = {
        {100, false, 0, 0},
        {50, false, -2500, -2000},
        {40, false, -3000, -2400},
        {0, false, -5000, -4000},
        {100, true, -10000, -10000},
        {0, true, -10000, -10000},
        // Settings beyond the range stay within what the output takes.
        {250, false, 0, 0},
        {4000000000u, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume);
        EXPECT_EQ(MasterVolumeMillibels(c.volume, c.mute), c.master);
        EXPECT_EQ(MusicVolumeMillibels(c.volume, c.mute), c.music);
    }
    // Pan settings fit (pan − 50) × 100, so 0 gives −5000 and 100 gives 5000, while an overlarge
    // setting comes out as 10000.
    EXPECT_EQ(LayerPanMillibels(0), -5000);
    EXPECT_EQ(LayerPanMillibels(50), 0);
    EXPECT_EQ(LayerPanMillibels(100), 5000);
    EXPECT_EQ(LayerPanMillibels(4000000000u), 10000);
    EXPECT_EQ(LayerVolumeMillibels(4000000000u), 0);
}

TEST(Volume, MillibelsAndPanMapToAmplitudes) {
    // Gain is 10^(mB/2000), so −2000 gives 0.1 and −4000 gives 0.01; positive levels stay at
    // unity.
    EXPECT_FLOAT_EQ(MillibelsToGain(0), 1.0f);
    EXPECT_FLOAT_EQ(MillibelsToGain(-2000), 0.1f);
    EXPECT_FLOAT_EQ(MillibelsToGain(-4000), 0.01f);
    EXPECT_EQ(MillibelsToGain(-10000), 0.0f);  // silence, not −100 dB
    EXPECT_EQ(MillibelsToGain(-20000), 0.0f);
    EXPECT_FLOAT_EQ(MillibelsToGain(500), 1.0f);

    const ChannelGains centre = PanToGains(0);
    EXPECT_EQ(centre.left, 1.0f);
    EXPECT_EQ(centre.right, 1.0f);
    const ChannelGains left = PanToGains(-5000);  // the right side 50 dB down
    EXPECT_EQ(left.left, 1.0f);
    EXPECT_FLOAT_EQ(left.right, 0.0031622776f);
    const ChannelGains hardRight = PanToGains(10000);
    EXPECT_EQ(hardRight.left, 0.0f);
    EXPECT_EQ(hardRight.right, 1.0f);
}

}  // namespace
}  // namespace lumetra::audio
