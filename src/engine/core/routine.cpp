/*
 * Gives routines recycled frame memory, logs exceptions that escape them, and records on their
 * task what a suspended one is waiting for. Small frames are grouped in 64-byte size classes, each
 * with its own free list, all under one mutex.
 */
#include "engine/core/routine.h"

#include <mutex>
#include <new>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace td {

void Routine::promise_type::unhandled_exception() {
    try {
        // Rethrowing recovers the exception's type; catching it here keeps it from reaching
        // whoever resumed the routine.
        throw;
    } catch (const std::exception& e) {
        Debug::LogError(Concat("routine ended by an exception: ", e.what()));
    } catch (...) {
        Debug::LogError("routine ended by an unknown exception");
    }
}

namespace detail {

namespace {
constexpr std::size_t kFrameGrain = 64;
constexpr std::size_t kFrameClasses = 32;  // frames up to 2 KiB are recycled
struct FramePool {
    std::mutex mutex;  // routines may start on the loading thread
    std::vector<void*> free[kFrameClasses];
};
FramePool& Pool() {
    // Never destroyed: frames may outlive static teardown.
    static FramePool* pool = [] {
        auto* p = new FramePool;
        for (auto& list : p->free) list.reserve(64);
        return p;
    }();
    return *pool;
}
}  // namespace

void* AllocateRoutineFrame(std::size_t size) {
    // Rounds up: 100 bytes gives class 2, a 128-byte block kept in list 1.
    std::size_t cls = (size + kFrameGrain - 1) / kFrameGrain;
    if (cls == 0 || cls > kFrameClasses) return ::operator new(size);
    FramePool& pool = Pool();
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        std::vector<void*>& list = pool.free[cls - 1];
        if (!list.empty()) {
            void* p = list.back();
            list.pop_back();
            return p;
        }
    }
    // Allocates the whole class size, not just the request, so the block can later serve any frame
    // of that class.
    return ::operator new(cls * kFrameGrain);
}

// The size must match the one used to allocate, or the block would join the wrong list.
void FreeRoutineFrame(void* p, std::size_t size) noexcept {
    std::size_t cls = (size + kFrameGrain - 1) / kFrameGrain;
    if (cls == 0 || cls > kFrameClasses) {
        ::operator delete(p);
        return;
    }
    FramePool& pool = Pool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    // Growing the list can throw, which would end the program in a noexcept function, so the block
    // is released instead.
    try {
        pool.free[cls - 1].push_back(p);
    } catch (...) {
        ::operator delete(p);
    }
}

void SuspendTask(Routine::Handle h, RoutineWait wait, double seconds) {
    RoutineTask* t = h.promise().task;
    // Without a task there is nowhere to record the wait, so it is only logged.
    if (!t) {
        Debug::LogError("a routine waited without being started by StartCoroutine");
        return;
    }
    t->wait = wait;
    t->until = Time::time + seconds;
    t->frame = Time::currentFrame();
    t->resumePoint = h;
}
}  // namespace detail

}  // namespace td
