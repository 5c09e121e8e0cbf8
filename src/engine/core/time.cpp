/*
 * Measures wall-clock seconds on the steady clock, counted from the first call, which returns
 * about zero.
 */
#include "engine/core/time.h"

#include <chrono>

namespace td {

double Time::realtimeSinceStartup() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace td
