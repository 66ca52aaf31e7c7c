/*
 * Holds the shared generator state, which ds_rand advances and ds_srand resets; RandomBetween and
 * RandomCoin each consume one value.
 */
#include "base/Random.h"

namespace lumetra {

namespace {
uint32_t g_state = 1;
}

int ds_rand() {
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int>((g_state >> 16) & 0x7FFF);
}

void ds_srand(uint32_t seed) { g_state = seed; }

float RandomBetween(float a, float b) {
    return a + static_cast<float>(ds_rand()) / static_cast<float>(kRandMax) * (b - a);
}

bool RandomCoin() { return (ds_rand() & 1) != 0; }

}  // namespace lumetra
