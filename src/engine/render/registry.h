// Enabled renderers, cameras, lights and particle systems, in the order they were enabled, so the
// renderer never walks the whole scene. Components add themselves in OnEnable and leave in
// OnDisable; the lists hold only components that are active and enabled. Each world keeps its
// own lists (they go with it); `All()` answers for the current world.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/core/world.h"

namespace td {

template <typename T>
class EnabledList {
public:
    static void Add(T* t) {
        auto& l = Of(t->gameObject().world());
        if (std::find(l.begin(), l.end(), t) == l.end()) l.push_back(t);
    }
    static void Remove(T* t) {
        auto& l = Of(t->gameObject().world());
        auto it = std::find(l.begin(), l.end(), t);
        if (it != l.end()) l.erase(it);
    }
    static const std::vector<T*>& All() {
        static const std::vector<T*> none;
        World* w = World::Current();
        const List* l = w ? w->FindLocal<List>() : nullptr;
        return l ? l->items : none;
    }

private:
    struct List {
        // Room for a busy match's effects up front, so switching pooled ones on allocates nothing.
        List() { items.reserve(256); }
        std::vector<T*> items;
    };
    static std::vector<T*>& Of(World& w) { return w.Local<List>().items; }
};

}  // namespace td
