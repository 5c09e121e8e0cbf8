// A wall clock the player cannot wind forward by changing the system time. Callers never wait on
// it: when no trusted answer is known it gives the system's UTC clock.
#pragma once

#include <chrono>

namespace td::platform {

class TrustedClock {
public:
    virtual ~TrustedClock() = default;
    virtual std::chrono::system_clock::time_point UtcNow() = 0;
};

}  // namespace td::platform
