#pragma once
// The smooth fractal noise that makes lights flicker and pictures sway: a sum of octaves of
// cosine-interpolated integer noise, the same sequence on every platform (32-bit integer
// arithmetic that wraps).

namespace lumetra {

// The integer noise at j, in [-1, 1].
float IntegerNoise(int j);

// Σ for i < octaves of persistence^i × smooth(2^i × x / period); 0 for an x that is not
// finite or a period that is not positive.
float FractalNoise(float x, float period, float persistence, int octaves);

}  // namespace lumetra
