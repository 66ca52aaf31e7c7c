#pragma once
// Comparison of rendered images with reference images: per-channel absolute differences,
// their maximum and mean, and a difference image for a person to look at.

#include <string>

#include "platform/render/Image.h"

namespace lumetra {

struct ImageDifference {
    bool sameSize = false;
    int max = 0;       // largest channel difference, 0..255
    double mean = 0;   // mean channel difference over all channels of all pixels
    Image difference;  // |a - b| per channel, scaled ×4 for visibility, alpha 255
};

ImageDifference CompareImages(const Image& actual, const Image& expected);

// Whether a difference is within the tolerances.
inline bool WithinTolerance(const ImageDifference& d, int maxTolerance, double meanTolerance) {
    return d.sameSize && d.max <= maxTolerance && d.mean <= meanTolerance;
}

}  // namespace lumetra
