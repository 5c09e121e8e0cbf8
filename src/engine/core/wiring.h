// How a component gets the managers it works with: from its own world, once, in its `Wire()`
// (which runs as the scene that holds it is put together, active or not). What it cannot work
// without is `Require`d there and kept in a `Required<T>` member, so a scene built without it
// stops at the build with a WiringError naming the component and the missing manager; never a
// null pointer found later at use. What it can do without it asks for with `Find` where used.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace td {

template <class T, class Key = T>
T& Require(const Component& who) {
    if (T* service = who.gameObject().world().GetService<T, Key>()) return *service;
    detail::MissingService(TypeName(typeid(who)), typeid(Key));
}

// What a part can do without (the caller says what happens then): nullptr when there is none.
template <class T, class Key = T>
T* Find(const Component& who) {
    return who.gameObject().world().GetService<T, Key>();
}

// A manager a part cannot work without, taken once in the part's Wire() (`sound_.Take(*this)`).
// Held weakly: managers die with their scene and may go first as it is torn down. Used after it
// went (or before it was taken), it throws a WiringError naming the part, never a null pointer.
template <class T, class Key = T>
class Required {
public:
    // From `who`'s world; a WiringError naming both when there is none.
    void Take(const Component& who) { Hold(who, Require<T, Key>(who)); }
    // One `who` was handed or made itself.
    void Hold(const Component& who, T& service) {
        who_ = &who;
        service_ = Ref<T>(&service);
    }

    T& operator*() const {
        if (T* service = service_.get()) return *service;
        Gone();
    }
    T* operator->() const { return &**this; }

private:
    [[noreturn]] void Gone() const {
        throw WiringError((who_ ? TypeName(typeid(*who_)) : std::string("a part")) + " uses its " +
                          TypeName(typeid(Key)) + (who_ ? ", which is gone" : " before it was wired"));
    }

    const Component* who_ = nullptr;
    Ref<T> service_;
};

// A manager registers itself with its own world while it lives.
template <class T, class Key = T>
void Register(T& service) {
    service.gameObject().world().template SetService<T, Key>(&service);
}
template <class T, class Key = T>
void Unregister(T& service) {
    service.gameObject().world().template RemoveService<T, Key>(&service);
}

}  // namespace td
