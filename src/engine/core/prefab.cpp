/*
 * Passes templates to the current world for building, and keeps named ones in a registry that owns
 * them. Pointers returned by Register and Find stay valid until Clear, which frees the templates.
 */
#include "engine/core/prefab.h"

#include <map>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace td {

static GameObject* Build(const Prefab& prefab, const Vector3& position, const Quaternion& rotation,
                         Transform* parent) {
    World* w = World::Current();
    // Without a current world nothing is built and the caller gets null.
    return w ? w->InstantiatePrefab(prefab, position, rotation, parent) : nullptr;
}

GameObject* Instantiate(const Prefab& prefab) { return Build(prefab, prefab.position, prefab.rotation, nullptr); }

GameObject* Instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    return Build(prefab, position, rotation, parent);
}

namespace {
// std::less<> lets find take a string_view without building a string; the function-local static is
// created on first use.
std::map<std::string, std::unique_ptr<Prefab>, std::less<>>& Registry() {
    static std::map<std::string, std::unique_ptr<Prefab>, std::less<>> r;
    return r;
}
}  // namespace

const Prefab* Prefabs::Register(Prefab prefab) {
    auto& r = Registry();
    // Re-registering a name updates the template in place, so pointers to it stay good.
    auto it = r.find(prefab.name);
    if (it != r.end()) {
        *it->second = std::move(prefab);
        return it->second.get();
    }
    auto p = std::make_unique<Prefab>(std::move(prefab));
    const Prefab* out = p.get();
    // The key is read through out because the parameter has already been moved from.
    r[out->name] = std::move(p);
    return out;
}

const Prefab* Prefabs::Find(std::string_view name) {
    auto& r = Registry();
    auto it = r.find(name);
    return it == r.end() ? nullptr : it->second.get();
}

void Prefabs::Clear() { Registry().clear(); }

}  // namespace td
