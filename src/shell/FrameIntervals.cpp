/*
 * Stores the gap between each Add and the one before; the first Add only records its time, since
 * last_ starts at -1. Summary gives the population standard deviation, dividing by count.
 */
#include "shell/FrameIntervals.h"

#include <algorithm>
#include <cmath>

namespace lumetra {

void FrameIntervals::Add(double seconds) {
    if (last_ >= 0) intervals_.push_back(seconds - last_);
    last_ = seconds;
}

FrameIntervalSummary FrameIntervals::Summary() const {
    FrameIntervalSummary s;
    s.count = intervals_.size();
    if (s.count == 0) return s;
    double sum = 0;
    for (double i : intervals_) sum += i;
    const double mean = sum / static_cast<double>(s.count);
    double squares = 0;
    for (double i : intervals_) squares += (i - mean) * (i - mean);
    std::vector<double> sorted = intervals_;
    std::sort(sorted.begin(), sorted.end());
    // The nearest-rank percentile: the smallest interval at or above 99 % of them.
    const size_t rank = static_cast<size_t>(std::ceil(0.99 * static_cast<double>(s.count)));
    s.meanMs = mean * 1000;
    s.deviationMs = std::sqrt(squares / static_cast<double>(s.count)) * 1000;
    s.p99Ms = sorted[std::max<size_t>(rank, 1) - 1] * 1000;
    s.maxMs = sorted.back() * 1000;
    return s;
}

}  // namespace lumetra
