// The declared type of a manager's `Instance`/`current` field: it reads and writes the manager
// registered with the current world, so the old spellings keep working while the manager lives
// and dies with its world. With no world, or off the world's own thread, it answers nullptr.
#pragma once

#include <cstddef>

#include "engine/core/world.h"

namespace td {

template <class T>
class ServiceRef {
public:
    constexpr ServiceRef() = default;
    ServiceRef(const ServiceRef&) = delete;
    ServiceRef& operator=(const ServiceRef&) = delete;

    // `Instance = this` registers, `Instance = nullptr` unregisters, in the current world.
    ServiceRef& operator=(T* service) {
        if (World* w = Owner()) w->SetService<T>(service);
        return *this;
    }

    T* get() const {
        World* w = Owner();
        return w ? w->GetService<T>() : nullptr;
    }
    T* operator->() const { return get(); }
    operator T*() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

    friend bool operator==(const ServiceRef& ref, T* service) { return ref.get() == service; }
    friend bool operator==(const ServiceRef& ref, std::nullptr_t) { return ref.get() == nullptr; }

private:
    static World* Owner() {
        World* w = World::Current();
        return w && w->OnOwnThread() ? w : nullptr;
    }
};

}  // namespace td
