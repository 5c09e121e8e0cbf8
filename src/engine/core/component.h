// Components hang off game objects. Behaviours are the ones with an enabled flag, lifecycle hooks,
// routines and delayed calls.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/type_id.h"

namespace td {

class GameObject;
class Transform;
class World;
class Collider;
struct Collision;

struct ComponentTypes {};
// The id of a component class; a component knows the one of the class it was made as.
template <typename T>
TypeId ComponentTypeId() {
    return DenseTypeId<ComponentTypes, std::remove_cv_t<T>>();
}

class Component : public Object {
public:
    // The class this component was made as (AddComponent's type).
    TypeId typeId() const { return typeId_; }
    // This component as a T (its own class or a base of it), or nullptr: an integer compare, with
    // the answer for base classes remembered per pair of classes.
    template <typename T>
    T* As() {
        return Is<T>() ? static_cast<T*>(this) : nullptr;
    }
    template <typename T>
    const T* As() const {
        return Is<T>() ? static_cast<const T*>(this) : nullptr;
    }
    template <typename T>
    bool Is() const {
        static_assert(std::is_base_of_v<Component, T>, "components are looked up by component classes");
        using U = std::remove_cv_t<T>;
        const TypeId want = ComponentTypeId<U>();
        if (typeId_ == want) return true;
        if constexpr (std::is_final_v<U>) {
            // Nothing derives from U, so only a component made as U is one.
            return typeId_ == 0 && dynamic_cast<const U*>(this) != nullptr;
        } else {
            // The remembered answer, read here; the first meeting of the two classes asks RTTI.
            if (typeId_ < kRememberedTypes && want < kRememberedTypes)
                if (const uint8_t known = rememberedDerives[want][typeId_].load(std::memory_order_relaxed))
                    return known == 1;
            return Derives(want, [](const Component& c) { return dynamic_cast<const U*>(&c) != nullptr; });
        }
    }

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const { return *transform_; }
    const std::string& tag() const;
    bool CompareTag(std::string_view t) const;

    template <typename T>
    T* GetComponent() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent() const;

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class World;
    // Whether this component's class derives from `base`. The first time a pair of classes meets,
    // `probe` (RTTI) answers and the answer is kept; after that it is a table read.
    bool Derives(TypeId base, bool (*probe)(const Component&)) const;
    // "Does class C derive from class B?" by component type id: 0 not asked yet, 1 yes, 2 no.
    // Static storage, so no lookup ever allocates; pages of classes never asked about are never
    // touched. A row per base class: the few bases asked about often (Behaviour, Collider) keep
    // the answers for every class side by side, a cache line for 64 classes.
    static constexpr TypeId kRememberedTypes = 1024;
    static std::atomic<uint8_t> rememberedDerives[kRememberedTypes][kRememberedTypes];  // [base][class]

    GameObject* gameObject_ = nullptr;
    Transform* transform_ = nullptr;  // its object's, kept here since nearly every hook asks
    TypeId typeId_ = 0;
};

class Behaviour : public Component {
public:
    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    // Enabled and on an object that is active in the hierarchy (and woken).
    bool isActiveAndEnabled() const { return activeAndEnabled_; }

    // Lifecycle hooks, called by the world.
    // Wire takes the managers the part works with from its world (engine/core/wiring.h), once,
    // before anything else: at AddComponent, or, for what a scene build or an instantiation
    // makes, as that closes, in the order the objects wake, whether the object is active or not.
    // So a manager a part cannot work without stops the build when it is missing.
    virtual void Wire() {}
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Physics hooks, delivered after the physics step.
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}

    // Routines belong to this behaviour: switching its object (or an ancestor) off, or destroying
    // it, ends them. Disabling only the behaviour does not.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();

    // Plain delayed callbacks under a key. They survive the behaviour being disabled and end with
    // the behaviour (destroyed) or CancelInvoke.
    void Invoke(std::string key, std::function<void()> fn, float delay);
    void InvokeRepeating(std::string key, std::function<void()> fn, float delay, float period);
    void CancelInvoke(std::string_view key);
    void CancelInvoke();
    bool IsInvoking(std::string_view key) const;

    // Waits `dtime` game seconds, then calls `callback` once. Ends with the routines.
    void DelayAction(float dtime, std::function<void()> callback);

    // The per-frame hooks a behaviour class overrides; the frame calls only those.
    enum Hook : uint8_t { kFixedUpdateHook = 1, kUpdateHook = 2, kLateUpdateHook = 4, kAllFrameHooks = 7 };
    template <typename T>
    static constexpr uint8_t FrameHooksOf() {
        return uint8_t((Overrides<T, kFixedUpdateHook>() ? kFixedUpdateHook : 0) |
                       (Overrides<T, kUpdateHook>() ? kUpdateHook : 0) |
                       (Overrides<T, kLateUpdateHook>() ? kLateUpdateHook : 0));
    }

    // The physics hooks a behaviour class overrides; contacts are delivered only to those.
    enum PhysicsHook : uint8_t {
        kTriggerEnterHook = 1,
        kTriggerStayHook = 2,
        kTriggerExitHook = 4,
        kCollisionEnterHook = 8,
        kCollisionStayHook = 16,
        kCollisionExitHook = 32,
        kAllPhysicsHooks = 63
    };
    template <typename T>
    static constexpr uint8_t PhysicsHooksOf() {
        using OnTrigger = void (Behaviour::*)(Collider&);
        using OnCollision = void (Behaviour::*)(const Collision&);
        // As for the frame hooks: a hook that cannot be named from here counts as overridden.
        constexpr bool enter = !requires { requires std::is_same_v<decltype(&T::OnTriggerEnter), OnTrigger>; };
        constexpr bool stay = !requires { requires std::is_same_v<decltype(&T::OnTriggerStay), OnTrigger>; };
        constexpr bool exit = !requires { requires std::is_same_v<decltype(&T::OnTriggerExit), OnTrigger>; };
        constexpr bool hit = !requires { requires std::is_same_v<decltype(&T::OnCollisionEnter), OnCollision>; };
        constexpr bool touch = !requires { requires std::is_same_v<decltype(&T::OnCollisionStay), OnCollision>; };
        constexpr bool part = !requires { requires std::is_same_v<decltype(&T::OnCollisionExit), OnCollision>; };
        return uint8_t((enter ? kTriggerEnterHook : 0) | (stay ? kTriggerStayHook : 0) | (exit ? kTriggerExitHook : 0) |
                       (hit ? kCollisionEnterHook : 0) | (touch ? kCollisionStayHook : 0) |
                       (part ? kCollisionExitHook : 0));
    }
    bool HasPhysicsHook(PhysicsHook hook) const { return (physicsHooks_ & hook) != 0; }

private:
    friend class World;
    friend class GameObject;
    Routine DelayRoutine(float dtime, std::function<void()> callback);

    // `&T::Update` names Behaviour's own member exactly when no class from T up to Behaviour
    // overrides it. A hook that cannot be named from here (a private override) counts as
    // overridden, so the answer errs towards calling it.
    template <typename T, Hook hook>
    static constexpr bool Overrides() {
        using Base = void (Behaviour::*)();
        if constexpr (hook == kFixedUpdateHook) return !requires { requires std::is_same_v<decltype(&T::FixedUpdate), Base>; };
        else if constexpr (hook == kUpdateHook) return !requires { requires std::is_same_v<decltype(&T::Update), Base>; };
        else return !requires { requires std::is_same_v<decltype(&T::LateUpdate), Base>; };
    }

    bool enabled_ = true;
    bool wired_ = false;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool activeAndEnabled_ = false;
    bool activeEntry_ = false;  // has a place in the world's list of active behaviours
    bool unlinked_ = false;     // destroyed: the world no longer runs it
    uint8_t frameHooks_ = kAllFrameHooks;
    uint8_t physicsHooks_ = kAllPhysicsHooks;
    uint64_t seq_ = 0;  // creation order
};

}  // namespace td
