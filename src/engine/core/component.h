// Components hang off game objects. Behaviours are the ones with an enabled flag, lifecycle hooks,
// routines and delayed calls.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace td {

class GameObject;
class Transform;
class World;
class Collider;
struct Collision;

class Component : public Object {
public:
    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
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
    GameObject* gameObject_ = nullptr;
};

class Behaviour : public Component {
public:
    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    // Enabled and on an object that is active in the hierarchy (and woken).
    bool isActiveAndEnabled() const { return activeAndEnabled_; }

    // Lifecycle hooks, called by the world.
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
    void DelayActoin(float dtime, std::function<void()> callback);

private:
    friend class World;
    Routine DelayRoutine(float dtime, std::function<void()> callback);

    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool activeAndEnabled_ = false;
    bool activeEntry_ = false;  // has a place in the world's list of active behaviours
    bool unlinked_ = false;     // destroyed: the world no longer runs it
    size_t listIndex_ = 0;
    uint64_t seq_ = 0;  // creation order
};

}  // namespace td
