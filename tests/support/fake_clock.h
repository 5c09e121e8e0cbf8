// A clock the test sets by hand; counts how often it was read.
#pragma once

#include <chrono>

#include "platform/trusted_clock.h"

namespace td::testing {

class FakeClock : public platform::TrustedClock {
public:
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now();
    int reads = 0;
    std::chrono::system_clock::time_point UtcNow() override {
        ++reads;
        return now;
    }
    void Advance(std::chrono::system_clock::duration d) { now += d; }
};

}  // namespace td::testing
