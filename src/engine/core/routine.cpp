#include "engine/core/routine.h"

#include <algorithm>
#include <iterator>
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
// Frames made up front per size class (64, 128, 192, 256 bytes): more than a crowded match keeps
// waiting at once (under 100 of the smallest, a bullet's or an effect's timer, and a dozen of
// the next), so a match never goes to the heap for a frame, even at its busiest moment.
constexpr std::size_t kStock[] = {256, 64, 32, 32};
FramePool& Pool() {
    // Never destroyed: frames may outlive static teardown.
    static FramePool* pool = [] {
        auto* p = new FramePool;
        for (std::size_t c = 0; c < kFrameClasses; ++c) {
            const std::size_t stock = c < std::size(kStock) ? kStock[c] : 0;
            p->free[c].reserve(std::max<std::size_t>(64, 2 * stock));
            for (std::size_t i = 0; i < stock; ++i) p->free[c].push_back(::operator new((c + 1) * kFrameGrain));
        }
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
    if (!t) {
        Debug::LogError("a routine waited without being started by StartCoroutine");
        return;
    }
    if (t->waits) t->waits->Forget(t->wait);
    t->wait = wait;
    t->until = Time::time + seconds;
    t->frame = Time::currentFrame();
    if (t->waits) t->waits->Note(wait, t->until);
    t->resumePoint = h;
}
}  // namespace detail

}  // namespace td
