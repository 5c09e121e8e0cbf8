// How a component gets the managers it works with: from its own world, when it wakes. What it
// cannot work without is `Require`d, so a scene built without it stops there with a WiringError
// naming the component and the missing manager; never a null pointer found later at use.
#pragma once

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
