#pragma once
// The one process-wide random generator of the player. It reproduces the C runtime
// generator the scene documents were authored against: a linear congruential generator
// with the range 0 to 32767, seed 1 at start. Every random choice of the scene goes
// through it, so that a fixed seed gives the same frames on every platform.

#include <cstdint>

namespace lumetra {

constexpr int kRandMax = 32767;

// Next value in [0, 32767].
int ds_rand();

// Restarts the sequence.
void ds_srand(uint32_t seed);

// A uniform value in [a, b]: a + rand() / 32767 * (b - a).
float RandomBetween(float a, float b);

// A coin: whether the next value is odd.
bool RandomCoin();

}  // namespace lumetra
