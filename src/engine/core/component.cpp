/*
 * Remembers which component classes derive from which, and hands a behaviour's switching, routines
 * and delayed calls to the world of its game object. That world is reached through a pointer set
 * when the component is attached, so none of these calls may be made from a constructor.
 * DelayAction goes through StartCoroutine, not Invoke, so CancelInvoke does not reach it.
 */
#include "engine/core/component.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace td {

std::atomic<uint8_t> Component::rememberedDerives[Component::kRememberedTypes][Component::kRememberedTypes];

bool Component::Derives(TypeId base, bool (*probe)(const Component&)) const {
    // Ids index the table directly, so 1024 would already lie past its end; such classes, and
    // components with id 0, ask RTTI on every call.
    if (typeId_ == 0 || typeId_ >= kRememberedTypes || base >= kRememberedTypes) return probe(*this);
    std::atomic<uint8_t>& known = rememberedDerives[base][typeId_];
    uint8_t answer = known.load(std::memory_order_relaxed);
    if (answer == 0) {
        // Threads meeting here at once compute the same answer, so relaxed order is enough.
        answer = probe(*this) ? 1 : 2;
        known.store(answer, std::memory_order_relaxed);
    }
    return answer == 1;
}

void Behaviour::SetEnabled(bool value) {
    if (enabled_ == value) return;
    // Stored before the refresh, so the world reads the new value.
    enabled_ = value;
    gameObject().world().RefreshBehaviour(*this);
}

RoutineHandle Behaviour::StartCoroutine(Routine routine) {
    return gameObject().world().StartRoutine(*this, std::move(routine));
}

void Behaviour::StopCoroutine(RoutineHandle handle) { gameObject().world().StopRoutine(handle); }

void Behaviour::StopAllCoroutines() { gameObject().world().StopRoutinesOf(*this); }

void Behaviour::Invoke(std::string key, std::function<void()> fn, float delay) {
    gameObject().world().AddInvoke(*this, std::move(key), std::move(fn), delay, 0.f, false);
}

void Behaviour::InvokeRepeating(std::string key, std::function<void()> fn, float delay, float period) {
    gameObject().world().AddInvoke(*this, std::move(key), std::move(fn), delay, period, true);
}

void Behaviour::CancelInvoke(std::string_view key) { gameObject().world().CancelInvokes(*this, key, false); }

void Behaviour::CancelInvoke() { gameObject().world().CancelInvokes(*this, {}, true); }

bool Behaviour::IsInvoking(std::string_view key) const { return gameObject().world().HasInvoke(*this, key); }

void Behaviour::DelayAction(float dtime, std::function<void()> callback) {
    StartCoroutine(DelayRoutine(dtime, std::move(callback)));
}

// Taken by value: the coroutine's frame keeps the callback alive after DelayAction has returned.
Routine Behaviour::DelayRoutine(float dtime, std::function<void()> callback) {
    co_await WaitForSeconds(dtime);
    if (callback) callback();
}

}  // namespace td
