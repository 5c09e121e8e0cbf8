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
    // The generator's whole state, to leave the sequence where it was around work that is no
    // part of what a seed plays (objects made for a pool wake and may draw).
    struct State {
        uint64_t words[4];
    };
    static State GetState();
    static void SetState(const State& state);

private:
    static uint64_t state_[4];
};

}  // namespace td
