/*
 * Compares two images byte by byte over their pixel buffers, so every channel, alpha included,
 * counts toward the maximum and the mean.
 */
#include "ImageCompare.h"

#include <algorithm>
#include <cstdlib>

namespace lumetra {

ImageDifference CompareImages(const Image& actual, const Image& expected) {
    ImageDifference d;
    d.sameSize = actual.width == expected.width && actual.height == expected.height &&
                 actual.pixels.size() == expected.pixels.size();
    // Unequal dimensions or buffer sizes stop here, leaving max, mean and the difference image at
    // their defaults.
    if (!d.sameSize) return d;
    d.difference = {actual.width, actual.height, D3DFMT_A8R8G8B8,
                    std::vector<uint8_t>(actual.pixels.size())};
    uint64_t sum = 0;
    for (size_t i = 0; i < actual.pixels.size(); ++i) {
        int diff = std::abs(int(actual.pixels[i]) - int(expected.pixels[i]));
        sum += unsigned(diff);
        d.max = std::max(d.max, diff);
        // A difference of 10 shows as 40 and any difference of 64 or more as 255. Every fourth
        // byte, alpha in B, G, R, A order, is set opaque.
        d.difference.pixels[i] = (i % 4 == 3) ? 255 : uint8_t(std::min(255, diff * 4));
    }
    // The sum is kept in 64 bits, and an empty image gives a mean of 0 rather than a division by
    // zero.
    d.mean = actual.pixels.empty() ? 0.0 : double(sum) / double(actual.pixels.size());
    return d;
}

}  // namespace lumetra
