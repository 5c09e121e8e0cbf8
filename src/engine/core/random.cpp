/*
 * Draws share one 256-bit state, so the number and order of calls decide all later results.
 * Seeding spreads one number over that state, and putting back a saved state replays the sequence
 * from there.
 */
#include "engine/core/random.h"

namespace td {

// xoshiro256**: small, fast and the same on every platform (std's distributions are not).
uint64_t Random::state_[4] = {0x9E3779B97F4A7C15ull, 0xBF58476D1CE4E5B9ull, 0x94D049BB133111EBull, 1ull};

static uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

static inline uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

void Random::InitState(uint64_t seed) {
    uint64_t x = seed;
    // Mixing keeps seed 0 from leaving four zero words, a state NextU64 could never leave.
    for (auto& s : state_) s = SplitMix(x);
}

Random::State Random::GetState() {
    State s;
    for (int i = 0; i < 4; ++i) s.words[i] = state_[i];
    return s;
}

void Random::SetState(const State& s) {
    for (int i = 0; i < 4; ++i) state_[i] = s.words[i];
}

uint64_t Random::NextU64() {
    uint64_t* s = state_;
    uint64_t result = Rotl(s[1] * 5, 7) * 9;
    uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 45);
    return result;
}

int Random::Range(int min, int max) {
    // Returns without drawing, and keeps the modulo below from dividing by zero.
    if (max == min) return min;
    if (max < min) {
        // Range(5, 2) has span 3 and gives 3, 4 or 5; 64-bit arithmetic keeps far-apart bounds
        // from overflowing.
        uint64_t span = uint64_t(int64_t(min) - int64_t(max));
        return int(int64_t(max) + 1 + int64_t(NextU64() % span));
    }
    uint64_t span = uint64_t(int64_t(max) - int64_t(min));
    return int(int64_t(min) + int64_t(NextU64() % span));
}

float Random::value() {
    // 24 random bits over 2^24 - 1 so both ends are reachable.
    return float(NextU64() >> 40) / float((1u << 24) - 1);
}

// Uses up one draw even when both ends are equal, unlike the int form.
float Random::Range(float min, float max) { return min + (max - min) * value(); }

}  // namespace td
