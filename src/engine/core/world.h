// The world holds every live object and runs the frame loop, the same in a window and headless:
//   1. systems' BeginFrame (events and input)
//   2. fixed steps (at most Time::maximumFixedStepsPerFrame): pending Starts, FixedUpdate,
//      systems' FixedStep (physics and its callbacks), routines waiting for the fixed update
//   3. pending Starts, Update, invokes and routines whose wait ended, LateUpdate
//   4. systems' Render
//   5. routines waiting for the end of the frame
//   6. destructions that are due
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <typeinfo>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/prefab.h"
#include "engine/core/routine.h"

namespace td {

namespace detail {
struct ServiceTypes {};
// A small dense id per service type, handed out on first use.
template <class T>
TypeId ServiceId() {
    return DenseTypeId<ServiceTypes, T>();
}
template <class T>
struct LocalKey {};
// Throws WiringError: "<who> needs a(n) <what> in its world, and there is none".
[[noreturn]] void MissingService(std::string_view who, const std::type_info& what);
}  // namespace detail

// A scene was put together without a service one of its parts needs: the message names both.
class WiringError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// The readable name of a type ("td::SoundManager" reads "SoundManager").
std::string TypeName(const std::type_info& type);

// Engine services that take part in the frame (physics, renderer, input, audio).
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    virtual void BeginFrame() {}
    virtual void FixedStep(float /*dt*/) {}
    virtual void LateFrame() {}
    virtual void Render() {}
    virtual void EndFrame() {}
    // True for the system that draws the world (the renderer): with none, nothing is drawn.
    virtual bool Draws() const { return false; }
    // A scene has just been built and woken, while the loading screen still stands: the moment
    // to do what the first frame would otherwise do on first use.
    virtual void SceneLoaded(World& /*world*/) {}
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world that free functions (Instantiate, Destroy, GameObject::Create) act on. Written by
    // the world's own thread; a worker may read it.
    static World* Current() { return current_.load(std::memory_order_acquire); }

    // Managers found through the world that owns them: one per type (or per `Key`, when one type
    // fills several roles), gone with the world. Lookups index a small table and never allocate.
    template <class T, class Key = T>
    T* GetService() const {
        const size_t id = size_t(detail::ServiceId<Key>());
        return id < services_.size() ? static_cast<T*>(services_[id]) : nullptr;
    }
    template <class T, class Key = T>
    void SetService(T* service) {
        SetServiceSlot(size_t(detail::ServiceId<Key>()), static_cast<void*>(service));
    }
    // What `who` cannot work without: the registered service, or a WiringError naming both, so a
    // scene that forgot a manager stops where it is put together instead of doing nothing later.
    template <class T, class Key = T>
    T& Require(std::string_view who) const {
        if (T* service = GetService<T, Key>()) return *service;
        detail::MissingService(who, typeid(Key));
    }
    // Only if `service` is still the registered one, so a late leaver does not unseat its successor.
    template <class T, class Key = T>
    void RemoveService(T* service) {
        if (service && GetService<T, Key>() == service) SetService<T, Key>(nullptr);
    }
    // Services are read and written on the thread that made the world; loader threads get none.
    bool OnOwnThread() const { return std::this_thread::get_id() == ownerThread_; }

    // State a class keeps for each world (its enabled members, a hook the game set): made on first
    // use, kept until the world has destroyed its objects, then dropped with it.
    template <class T>
    T& Local() {
        if (T* found = FindLocal<T>()) return *found;
        auto made = std::make_shared<T>();
        T* raw = made.get();
        SetLocalSlot(size_t(detail::ServiceId<detail::LocalKey<T>>()), std::move(made));
        return *raw;
    }
    // nullptr until the first Local<T>() in this world.
    template <class T>
    T* FindLocal() const {
        const size_t id = size_t(detail::ServiceId<detail::LocalKey<T>>());
        return id < locals_.size() ? static_cast<T*>(locals_[id].get()) : nullptr;
    }

    // One frame of `dt` seconds.
    void Step(float dt);

    GameObject& CreateGameObject(std::string name, Transform* parent = nullptr);
    GameObject* InstantiatePrefab(const Prefab& prefab, const Vector3& position, const Quaternion& rotation,
                                  Transform* parent);
    void Destroy(Object* obj, float delay = 0.f);
    void DestroyImmediate(Object* obj);
    void DontDestroyOnLoad(GameObject* go);

    // Scenes are groups of root objects; loading a scene destroys the roots of the others,
    // except those kept with DontDestroyOnLoad.
    int activeScene() const { return activeScene_; }
    void SetActiveScene(int scene) { activeScene_ = scene; }
    void DestroySceneObjects(int scene);

    const std::vector<GameObject*>& roots() const { return roots_; }
    // Tells every system a scene has been built (scene loads call it after the build's batch).
    void SceneLoaded();
    size_t objectCount() const { return objectCount_; }
    GameObject* Find(std::string_view name) const;
    GameObject* FindWithTag(std::string_view tag) const;
    template <typename T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (GameObject* r : roots_)
            if (T* t = r->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }

    // While held, components added wait; when the last one is released they are wired and wake
    // in hierarchy order of the roots made meanwhile (Wire, then Awake and OnEnable on active
    // objects, per component). A WiringError then leaves the release; while an error of the
    // build itself is on its way out, that one is told instead.
    class LifecycleBatch {
    public:
        explicit LifecycleBatch(World& w);
        ~LifecycleBatch() noexcept(false);
        LifecycleBatch(const LifecycleBatch&) = delete;
        LifecycleBatch& operator=(const LifecycleBatch&) = delete;

    private:
        World& world_;
        int unwinding_;
    };

    void AddSystem(std::unique_ptr<WorldSystem> system);
    // Asked many times a frame (every ray query finds physics), so the answer per system class is
    // kept until the systems change.
    template <typename T>
    T* GetSystem() const {
        const TypeId id = DenseTypeId<SystemTypes, T>();
        const bool slot = id < kSystemSlots;
        if (slot && (systemKnown_ >> id & 1u)) return static_cast<T*>(systemFound_[id]);
        T* found = nullptr;
        for (auto& s : systems_)
            if ((found = dynamic_cast<T*>(s.get()))) break;
        if (slot) {
            systemFound_[id] = found;
            systemKnown_ |= uint64_t(1) << id;
        }
        return found;
    }
    void RemoveSystem(WorldSystem* system);
    // Whether anything draws this world (a window or an offscreen context). Headless, geometry
    // that only feeds the picture need not be built.
    bool drawing() const { return drawing_; }

    // Routine and invoke scheduler (used by Behaviour).
    RoutineHandle StartRoutine(Behaviour& owner, Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopRoutinesOf(const Behaviour& owner);
    void AddInvoke(Behaviour& owner, std::string key, std::function<void()> fn, float delay, float period,
                   bool repeating);
    void CancelInvokes(const Behaviour& owner, std::string_view key, bool all);
    bool HasInvoke(const Behaviour& owner, std::string_view key) const;
    size_t liveRoutineCount() const;

    // Hooks from GameObject and Behaviour.
    void OnComponentAttached(GameObject& go, Component& c);
    void RefreshActiveState(GameObject& go);
    void RefreshBehaviour(Behaviour& b);
    void OnParentChanged(GameObject& go, Transform* oldParent);
    void Awaken(GameObject& root);

private:
    struct Invocation {
        Behaviour* owner;
        std::string key;
        std::function<void()> fn;
        double due;
        float period;
        bool repeating;
        bool cancelled = false;
    };
    struct PendingDestroy {
        Object* obj;
        std::shared_ptr<ObjectLife> life;
        double due;
    };

    void RunPendingStarts();
    void ResumeRoutines(RoutineWait kind);
    void Resume(RoutineTask& t);
    void FinishTask(RoutineTask& t);
    void RunInvokes();
    void ProcessDestroys(bool all);
    void DestroyGameObjectNow(GameObject& go);
    void DestroyComponentNow(Component& c);
    void DisableForDestroy(GameObject& go);
    void FinalizeDestroy(GameObject& go);
    void UnlinkBehaviour(Behaviour& b);
    void ListActive(Behaviour& b);
    template <typename Fn>
    void ForEachRunning(uint8_t hook, Fn&& fn);
    void CompactLists();

    static std::atomic<World*> current_;
    void SetServiceSlot(size_t id, void* service);
    void SetLocalSlot(size_t id, std::shared_ptr<void> local);

    std::vector<std::unique_ptr<GameObject>> objects_;  // owning, unordered
    std::vector<GameObject*> roots_;                     // creation order
    // The active and enabled ones in creation order, one list per frame hook (FixedUpdate,
    // Update, LateUpdate) holding only the classes that have it, so a frame never walks parked
    // objects nor the many behaviours that have no such hook. Entries that stop being active
    // stay until the end of the frame.
    struct ActiveEntry {
        Behaviour* behaviour;
        uint64_t seq;
    };
    static constexpr int kFrameHookCount = 3;
    std::vector<ActiveEntry> active_[kFrameHookCount];
    uint64_t nextSeq_ = 1;
    uint64_t activeVersion_ = 0;
    // The frame hooks whose lists hold a behaviour that stopped running this frame.
    uint8_t activeDirty_ = 0;
    void MarkUnlisted(const Behaviour& b) {
        if (b.activeEntry_) activeDirty_ |= b.frameHooks_;
    }
    struct ActiveScratch {
        std::vector<GameObject*> changed, stack;
        std::vector<std::shared_ptr<ObjectLife>> lives;
    };
    std::vector<std::unique_ptr<ActiveScratch>> activeScratch_;
    size_t activeDepth_ = 0;
    std::vector<std::unique_ptr<std::vector<GameObject*>>> destroyScratch_;
    size_t destroyDepth_ = 0;
    std::vector<Behaviour*> pendingStarts_;
    std::vector<std::unique_ptr<RoutineTask>> tasks_;
    std::vector<std::unique_ptr<RoutineTask>> freeTasks_;
    RoutineWaits waits_;
    std::vector<Invocation> invokes_;
    std::vector<PendingDestroy> destroys_;
    std::vector<std::unique_ptr<Object>> graveyard_;
    std::vector<std::unique_ptr<WorldSystem>> systems_;
    struct SystemTypes {};
    static constexpr TypeId kSystemSlots = 64;
    mutable void* systemFound_[kSystemSlots] = {};  // by system type id, valid where its bit is set
    mutable uint64_t systemKnown_ = 0;
    std::vector<void*> services_;                // by detail::ServiceId
    std::vector<std::shared_ptr<void>> locals_;  // by detail::ServiceId of LocalKey<T>
    std::thread::id ownerThread_ = std::this_thread::get_id();
    std::vector<GameObject*> batchRoots_;
    size_t objectCount_ = 0;
    uint64_t nextTaskId_ = 1;
    int lifecycleHold_ = 0;
    int activeScene_ = 0;
    bool drawing_ = false;
};

// Free functions acting on the current world.
void Destroy(Object* obj, float delay = 0.f);
inline void Destroy(Object& obj, float delay = 0.f) { Destroy(&obj, delay); }
void DestroyImmediate(Object* obj);
void DontDestroyOnLoad(GameObject* go);

}  // namespace td
