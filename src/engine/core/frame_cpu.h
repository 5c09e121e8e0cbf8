// CPU time of the calling thread spent in the parts of a drawn frame (the UI's layout and list,
// the renderer's scene walk, the GL calls both issue), for the rendered-frame benchmark's split of
// our own code against the driver's. Off unless switched on; when on, a scope costs two reads of
// the thread's CPU clock. Scopes nest exclusively: an inner scope's time is not the outer's.
#pragma once

#include <cstdint>
#include <ctime>

namespace td {

class FrameCpu {
public:
    enum Kind { UiLayout, UiGl, SceneWalk, SceneGl, kKinds };

    static void Enable(bool on) { enabled_ = on; }
    static bool enabled() { return enabled_; }
    static void Reset();
    static double Seconds(Kind kind) { return double(nanos_[kind]) * 1e-9; }
    // The calling thread's CPU time so far.
    static uint64_t ThreadNanos() {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
    }
    // The whole process's CPU time so far (every thread, the driver's included).
    static uint64_t ProcessNanos() {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
    }

    class Scope {
    public:
        explicit Scope(Kind kind) : kind_(kind), active_(enabled_) {
            if (!active_) return;
            mark_ = ThreadNanos();
            parent_ = top_;
            if (parent_) parent_->Pause(mark_);
            top_ = this;
        }
        ~Scope() {
            if (!active_) return;
            const uint64_t now = ThreadNanos();
            nanos_[kind_] += now - mark_;
            top_ = parent_;
            if (parent_) parent_->mark_ = now;
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        void Pause(uint64_t now) { nanos_[kind_] += now - mark_; }
        Kind kind_;
        bool active_;
        uint64_t mark_ = 0;
        Scope* parent_ = nullptr;
    };

private:
    static inline bool enabled_ = false;
    static inline thread_local Scope* top_ = nullptr;
    static inline uint64_t nanos_[kKinds] = {};
};

}  // namespace td
