/*
 * Computes flicker noise in three steps. IntegerNoise hashes an integer to a value, and
 * SmoothNoise blends two neighbouring integers' values with a cosine weight. FractalNoise sums
 * octaves of that blend at doubling frequency and shrinking amplitude.
 */
#include "base/FractalNoise.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace lumetra {

float IntegerNoise(int j) {
    uint32_t n = static_cast<uint32_t>(j);
    n ^= n << 13;
    // The mix keeps 31 bits, 0 to 2^31 - 1; divided by 2^30 that is 0 to just under 2, so the
    // result lies in (-1, 1].
    const uint32_t mixed = (n * (n * n * 15731u + 789221u) - 771171059u) & 0x7FFFFFFFu;
    return 1.0f - static_cast<float>(mixed) / 1073741824.0f;
}

namespace {

float SmoothNoise(double y) {
    const double whole = std::floor(y);
    // Far beyond the integers the sequence repeats: take the low 32 bits of the index.
    const uint32_t j = static_cast<uint32_t>(static_cast<int64_t>(std::fmod(whole, 4294967296.0)));
    // The weight goes from 0 at whole to 1 at the next integer, with zero slope at both ends, so
    // the curve has no corners at integers.
    const double w = (1.0 - std::cos(std::numbers::pi * (y - whole))) / 2.0;
    return static_cast<float>(IntegerNoise(static_cast<int>(j)) * (1.0 - w) +
                              IntegerNoise(static_cast<int>(j + 1u)) * w);
}

}  // namespace

float FractalNoise(float x, float period, float persistence, int octaves) {
    if (!std::isfinite(x) || !(period > 0) || !std::isfinite(period)) return 0.0f;
    float sum = 0.0f, amplitude = 1.0f;
    double frequency = 1.0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * SmoothNoise(frequency * x / period);
        amplitude *= persistence;
        frequency *= 2.0;
    }
    return sum;
}

}  // namespace lumetra
