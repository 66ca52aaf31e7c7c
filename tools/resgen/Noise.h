#pragma once

// Value noise for the generated pictures. The hash is fixed, so every build makes the same
// pixels (the reference images depend on them).

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace lumetra::resgen {

inline float Smooth(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

inline float Hash(int x, int y, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

// Smoothly interpolated noise on the integer lattice; with a period above 0 the lattice
// repeats every `period` cells, so the picture tiles.
inline float ValueNoise(float x, float y, int period, int seed) {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    const auto at = [&](int i, int j) {
        if (period > 0) i = ((i % period) + period) % period, j = ((j % period) + period) % period;
        return Hash(i, j, seed);
    };
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

// Tileable noise over [0, 1)² with `period` cells across.
inline float TiledNoise(float u, float v, int period, int seed) {
    return ValueNoise(u * period, v * period, period, seed);
}

// Octaves of tileable noise, each with twice the cells and half the weight of the one before,
// scaled back into [0, 1].
inline float TiledFractal(float u, float v, int period, int octaves, int seed) {
    float sum = 0, amplitude = 0.5f, total = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amplitude * TiledNoise(u, v, period << o, seed + o);
        total += amplitude;
        amplitude *= 0.5f;
    }
    return sum / total;
}

}  // namespace lumetra::resgen
