// Timed routines as C++20 coroutines. A member function returning `Routine` is started with
// Behaviour::StartCoroutine; it runs at once up to its first wait. A routine may also
// `co_await` another Routine, which runs inside it and resumes it when done.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <limits>

namespace td {

class Behaviour;

namespace detail {
// Coroutine frames come from free lists by size, so starting a routine in a running match
// reuses the memory of one that ended instead of going to the heap.
void* AllocateRoutineFrame(std::size_t size);
void FreeRoutineFrame(void* p, std::size_t size) noexcept;
}  // namespace detail

enum class RoutineWait { None, Seconds, NextFrame, EndOfFrame, FixedUpdate };

// How many of a world's routines wait on each kind of wait, and a time no timed wait ends
// before: what lets a frame skip its walk over the routines when it could wake none.
struct RoutineWaits {
    int count[5] = {};  // by RoutineWait; None is not counted
    double earliest = std::numeric_limits<double>::infinity();
    void Note(RoutineWait w, double until) {
        if (w == RoutineWait::None) return;
        ++count[int(w)];
        if (w == RoutineWait::Seconds && until < earliest) earliest = until;
    }
    void Forget(RoutineWait w) {
        if (w != RoutineWait::None) --count[int(w)];
    }
};

// The scheduler's record of one started routine (top level plus any routine it awaits).
struct RoutineTask {
    uint64_t id = 0;
    Behaviour* owner = nullptr;
    std::coroutine_handle<> top;
    std::coroutine_handle<> resumePoint;  // the innermost suspended frame
    RoutineWait wait = RoutineWait::None;
    double until = 0.0;   // for Seconds
    int64_t frame = 0;    // frame in which the wait began
    bool running = false;
    bool cancelled = false;
    RoutineWaits* waits = nullptr;  // its world's book of waits
};

class Routine {
public:
    struct promise_type {
        RoutineTask* task = nullptr;
        std::coroutine_handle<> continuation;

        static void* operator new(std::size_t size) { return detail::AllocateRoutineFrame(size); }
        static void operator delete(void* p, std::size_t size) noexcept { detail::FreeRoutineFrame(p, size); }

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto& p = h.promise();
                if (p.continuation) {
                    if (p.task) p.task->resumePoint = p.continuation;
                    return p.continuation;
                }
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }

    // Awaiting a routine from another routine runs it as part of the awaiting one.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept {
        auto& p = h_.promise();
        p.task = parent.promise().task;
        p.continuation = parent;
        if (p.task) p.task->resumePoint = h_;
        return h_;
    }
    void await_resume() const noexcept {}

    Handle Release() {
        Handle h = h_;
        h_ = {};
        return h;
    }

private:
    Handle h_;
};

// Handle returned by StartCoroutine, for StopCoroutine. 0 means "not started".
using RoutineHandle = uint64_t;

namespace detail {
void SuspendTask(Routine::Handle h, RoutineWait wait, double seconds);
}

// Waits in game seconds; resumes on the first frame at or after the time, never the same frame.
struct WaitForSeconds {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { detail::SuspendTask(h, RoutineWait::Seconds, seconds); }
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { detail::SuspendTask(h, RoutineWait::NextFrame, 0); }
    void await_resume() const noexcept {}
};

struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { detail::SuspendTask(h, RoutineWait::EndOfFrame, 0); }
    void await_resume() const noexcept {}
};

struct WaitForFixedUpdate {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { detail::SuspendTask(h, RoutineWait::FixedUpdate, 0); }
    void await_resume() const noexcept {}
};

}  // namespace td
