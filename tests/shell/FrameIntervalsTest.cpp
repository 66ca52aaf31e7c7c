#include "shell/FrameIntervals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lumetra {
namespace {

TEST(FrameIntervalsTest, SummarisesTheTimesBetweenFrames) {
    FrameIntervals none;
    none.Add(1.0);  // one frame: no interval yet
    EXPECT_EQ(none.Summary().count, 0u);

    // 99 intervals of 30 ms and one of 130 ms.
    FrameIntervals intervals;
    double t = 5.0;
    intervals.Add(t);
    for (int i = 0; i < 99; ++i) intervals.Add(t += 0.030);
    intervals.Add(t += 0.130);
    const FrameIntervalSummary s = intervals.Summary();
    EXPECT_EQ(s.count, 100u);
    EXPECT_NEAR(s.meanMs, 31.0, 1e-6);
    EXPECT_NEAR(s.deviationMs, std::sqrt(0.99 * 1 + 0.01 * 99 * 99), 1e-6);
    EXPECT_NEAR(s.p99Ms, 30.0, 1e-6);
    EXPECT_NEAR(s.maxMs, 130.0, 1e-6);
}

}  // namespace
}  // namespace lumetra
