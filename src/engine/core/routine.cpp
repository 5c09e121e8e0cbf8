#include "engine/core/routine.h"

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace td {

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Debug::LogError(Concat("routine ended by an exception: ", e.what()));
    } catch (...) {
        Debug::LogError("routine ended by an unknown exception");
    }
}

namespace detail {
void SuspendTask(Routine::Handle h, RoutineWait wait, double seconds) {
    RoutineTask* t = h.promise().task;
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
