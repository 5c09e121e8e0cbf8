// A named thing in the scene: tag, layer, active flag, a Transform and components.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace td {

struct Prefab;

class GameObject final : public Object {
public:
    // Made in the current world, at the scene root or under `parent`.
    static GameObject& Create(std::string name, Transform* parent = nullptr);
    // First active object with this name, searching the whole world; nullptr when none.
    static GameObject* Find(std::string_view name);
    // Like Find, asks the current world and gives nullptr when there is none.
    static GameObject* FindWithTag(std::string_view tag);

    ~GameObject() override;

    Transform& transform() { return *transform_; }
    const Transform& transform() const { return *transform_; }
    World& world() const { return *world_; }

    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    // Setting the layer an object already has does not count as a change, so caches that compare
    // LayerChanges are not rebuilt for nothing.
    void SetLayer(int layer) {
        if (layer == layer_) return;
        layer_ = layer;
        layerChanges_.fetch_add(1, std::memory_order_relaxed);
    }
    // How many times any object's layer has changed: what a cache sorted by layers checks.
    static uint64_t LayerChanges() { return layerChanges_.load(std::memory_order_relaxed); }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);
    // One watcher told of each change of activeSelf, before anything else hears of it (a pool
    // keeps its free copies in order this way). `tag` comes back with each call; nullptr stops it.
    using ActiveSelfWatch = void (*)(void* owner, uint32_t tag, bool active);
    void WatchActiveSelf(ActiveSelfWatch watch, void* owner, uint32_t tag) {
        activeWatch_ = watch;
        activeWatchOwner_ = owner;
        activeWatchTag_ = tag;
    }

    // The template this object was instantiated from, when it is an instance's root.
    const Prefab* sourcePrefab() const { return sourcePrefab_; }

    // The new component belongs to this object; the reference returned is only borrowed. T must be
    // the exact class wanted, since its id and hooks are taken from T at compile time.
    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        // The id and the hook masks are set before Attach, which already hands the component to
        // the world.
        c->typeId_ = ComponentTypeId<T>();
        if constexpr (std::is_base_of_v<Behaviour, T>) {
            // Replaces the default of all hooks with those T overrides: a class with only Update
            // and LateUpdate gets 2 + 4 = 6, so the frame can skip its FixedUpdate.
            c->frameHooks_ = Behaviour::FrameHooksOf<T>();
            c->physicsHooks_ = Behaviour::PhysicsHooksOf<T>();
        }
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    // The first match in the order components were added; a component of a class derived from T
    // matches too. nullptr when there is none.
    template <typename T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (T* t = As<T>(*c)) return t;
        return nullptr;
    }
    // Appends to `out` without clearing it, so one vector can gather from several objects.
    template <typename T>
    void GetComponents(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (T* t = As<T>(*c)) out.push_back(t);
    }
    // Searches depth first: this object, then each child with its whole subtree before the next
    // child.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        // Tested again at each level of the recursion, so an inactive object hides everything
        // below it unless includeInactive is set.
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : transform_->children())
            if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    // Appends like GetComponents, in the same order as GetComponentInChildren searches; an
    // inactive starting object adds nothing unless includeInactive is set.
    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        GetComponents<T>(out);
        for (Transform* child : transform_->children())
            child->gameObject().GetComponentsInChildren<T>(out, includeInactive);
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        GetComponentsInChildren<T>(out, includeInactive);
        return out;
    }
    // Starts at this object itself and climbs to the root. Active flags are not looked at, unlike
    // in the search through children.
    template <typename T>
    T* GetComponentInParent() const {
        for (const Transform* t = transform_; t; t = t->parent())
            if (T* c = t->gameObject().GetComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    // The constructor is private, so objects are made through the world, which also looks after
    // the private state below.
    friend class World;
    GameObject(World& world, std::string name);
    // Component classes go by type id; anything else (an interface a component also implements)
    // still asks RTTI.
    template <typename T>
    static T* As(Component& c) {
        if constexpr (std::is_base_of_v<Component, T>) return c.As<T>();
        else return dynamic_cast<T*>(&c);
    }
    void Attach(std::unique_ptr<Component> c);

    World* world_;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    static inline std::atomic<uint64_t> layerChanges_{0};
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
    bool dontDestroyOnLoad_ = false;
    int scene_ = 0;
    size_t storeIndex_ = 0;
    const Prefab* sourcePrefab_ = nullptr;
    ActiveSelfWatch activeWatch_ = nullptr;
    void* activeWatchOwner_ = nullptr;
    uint32_t activeWatchTag_ = 0;
};

// These bodies need GameObject complete, and component.h only declares it, so code calling them on
// a component must include this header.
template <typename T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <typename T>
T* Component::GetComponentInParent() const {
    return gameObject_->GetComponentInParent<T>();
}

}  // namespace td
