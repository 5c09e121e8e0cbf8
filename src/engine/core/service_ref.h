// A class-wide pointer that belongs to a world: it reads and writes the current world's entry in
// its service table, so each world has its own and it goes with its world. With no world, or off
// the world's own thread, it reads nullptr. The UI's "the one whose callback is running" fields
// (`UIButton::clicking`, `UITweener::finishing`) are declared as one; managers are not: they
// register with their own world and parts take them from there (wiring.h). `Key` tells apart two
// class-wide pointers of one type.
//
// `WorldValue<T, Key>` does the same for a class-wide value that is not an object pointer (a hook
// the game sets, a weak handle): each world has its own, and a world that has set none reads T{}.
#pragma once

#include <cstddef>
#include <utility>

#include "engine/core/world.h"

namespace td {

namespace detail {
inline World* OwningWorld() {
    World* w = World::Current();
    return w && w->OnOwnThread() ? w : nullptr;
}
}  // namespace detail

template <class T, class Key = T>
class ServiceRef {
public:
    constexpr ServiceRef() = default;
    ServiceRef(const ServiceRef&) = delete;
    ServiceRef& operator=(const ServiceRef&) = delete;

    // Sets the current world's entry; nullptr clears it.
    ServiceRef& operator=(T* service) {
        if (World* w = detail::OwningWorld()) w->SetService<T, Key>(service);
        return *this;
    }

    T* get() const {
        World* w = detail::OwningWorld();
        return w ? w->GetService<T, Key>() : nullptr;
    }
    T* operator->() const { return get(); }
    operator T*() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

    friend bool operator==(const ServiceRef& ref, T* service) { return ref.get() == service; }
    friend bool operator==(const ServiceRef& ref, std::nullptr_t) { return ref.get() == nullptr; }
};

template <class T, class Key>
class WorldValue {
public:
    constexpr WorldValue() = default;
    WorldValue(const WorldValue&) = delete;
    WorldValue& operator=(const WorldValue&) = delete;

    // Written into the current world; with none (or off its thread) the value is dropped.
    WorldValue& operator=(T value) {
        if (World* w = detail::OwningWorld()) w->Local<Slot>().value = std::move(value);
        return *this;
    }

    // The current world's value; T{} when it has none, with no world or off its thread.
    const T& get() const {
        World* w = detail::OwningWorld();
        const Slot* slot = w ? w->FindLocal<Slot>() : nullptr;
        return slot ? slot->value : Empty();
    }
    operator const T&() const { return get(); }
    explicit operator bool() const { return static_cast<bool>(get()); }
    auto operator->() const { return get().operator->(); }
    template <class... Args>
    decltype(auto) operator()(Args&&... args) const {
        return get()(std::forward<Args>(args)...);
    }

private:
    struct Slot {
        T value{};
    };
    static const T& Empty() {
        static const T none{};
        return none;
    }
};

}  // namespace td
