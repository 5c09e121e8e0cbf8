// Wall time spent inside the physics and navigation libraries (Bullet, Detour), for the match
// benchmark's "how much of a frame is the libraries' own work" figure. Off unless switched on;
// when on, each measured call costs two clock reads.
#pragma once

#include <chrono>
#include <cstdint>

namespace td {

class LibraryTime {
public:
    enum Kind { Bullet, Detour, kKinds };

    static void Enable(bool on) { enabled_ = on; }
    static bool enabled() { return enabled_; }
    static void Reset();
    static double Seconds(Kind kind) { return double(nanos_[kind]) * 1e-9; }

    // Adds the time until it ends to `kind`; nested scopes count once, for the outer kind.
    class Scope {
    public:
        explicit Scope(Kind kind) : kind_(kind), active_(enabled_ && depth_ == 0) {
            if (!active_) return;
            ++depth_;
            start_ = std::chrono::steady_clock::now();
        }
        ~Scope() {
            if (!active_) return;
            --depth_;
            nanos_[kind_] += uint64_t(
                std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_).count());
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Kind kind_;
        bool active_;
        std::chrono::steady_clock::time_point start_;
    };

private:
    static inline bool enabled_ = false;
    static inline thread_local int depth_ = 0;
    static inline uint64_t nanos_[kKinds] = {};
};

}  // namespace td
