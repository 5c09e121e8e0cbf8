// Enabled renderers, cameras, lights and particle systems, in the order they were enabled, so the
// renderer never walks the whole scene. Components add themselves in OnEnable and leave in
// OnDisable; the lists hold only components that are active and enabled.
#pragma once

#include <algorithm>
#include <vector>

namespace td {

template <typename T>
class EnabledList {
public:
    static void Add(T* t) {
        auto& l = list();
        if (std::find(l.begin(), l.end(), t) == l.end()) l.push_back(t);
    }
    static void Remove(T* t) {
        auto& l = list();
        auto it = std::find(l.begin(), l.end(), t);
        if (it != l.end()) l.erase(it);
    }
    static const std::vector<T*>& All() { return list(); }
    static void Clear() { list().clear(); }

private:
    static std::vector<T*>& list() {
        // Room for a busy match's effects up front, so switching pooled ones on allocates nothing.
        static std::vector<T*> l = [] {
            std::vector<T*> v;
            v.reserve(256);
            return v;
        }();
        return l;
    }
};

}  // namespace td
