// Templates are recipes, not copies: instantiating one runs its build function on a fresh root.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace td {

class GameObject;
class Transform;

struct Prefab {
    std::string name;
    std::function<void(GameObject& root)> build;
    // The template's own pose and on/off state, used when an instance is made without a pose.
    Vector3 position{0.f};
    Quaternion rotation{1.f, 0.f, 0.f, 0.f};
    bool active = true;
    // Direct children the build makes; learnt on the first instantiation.
    mutable int childCount = -1;
};

// Builds the whole hierarchy first, then runs Awake/OnEnable for every active component in
// hierarchy order, so a component's Awake can find its siblings.
GameObject* Instantiate(const Prefab& prefab);
GameObject* Instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);

// Engine-wide list of named templates, filled by the scene code at start-up.
class Prefabs {
public:
    static const Prefab* Register(Prefab prefab);
    static const Prefab* Find(std::string_view name);
    static void Clear();
};

}  // namespace td
