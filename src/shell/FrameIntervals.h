#pragma once
// The times between presented frames, for the --verbose report of how steady the frame
// period is (mean, standard deviation, 99th percentile, longest).

#include <cstddef>
#include <vector>

namespace lumetra {

struct FrameIntervalSummary {
    size_t count = 0;  // intervals (frames - 1)
    double meanMs = 0, deviationMs = 0, p99Ms = 0, maxMs = 0;
};

class FrameIntervals {
public:
    // A frame presented at `seconds` on a steady clock.
    void Add(double seconds);
    FrameIntervalSummary Summary() const;

private:
    std::vector<double> intervals_;  // seconds
    double last_ = -1;
};

}  // namespace lumetra
