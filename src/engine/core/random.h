// One engine-wide seeded generator, so a run with the same seed plays out the same.
#pragma once

#include <cstdint>

namespace td {

class Random {
public:
    static void InitState(uint64_t seed);
    // Half-open [min, max); min when max == min; (max, min] when max < min.
    static int Range(int min, int max);
    // Inclusive [min, max].
    static float Range(float min, float max);
    // Inclusive [0, 1].
    static float value();
    static uint64_t NextU64();

private:
    static uint64_t state_[4];
};

}  // namespace td
