/*
 * Runs the life of a world's objects: creation, activation, frame hooks, routines, timed calls and
 * destruction. A change of active state goes through RefreshActiveState, which settles flags, to
 * RefreshBehaviour, which runs the hooks and puts behaviours in the per-hook lists that Step
 * walks. Destroying ends an object's hooks at once but only moves its memory to graveyard_,
 * because lists, queues and callers up the stack may still hold raw pointers to it. Step therefore
 * ends in a fixed order: due destroys, pending scene changes, CompactLists to drop dead entries,
 * and only then the freeing of the graveyard.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <bit>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <exception>
#include <string_view>
#ifndef __EMSCRIPTEN__
#include <cxxabi.h>
#endif

#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"

namespace td {

namespace {
// Game time is a double accumulated from float frame lengths; waits allow for the rounding.
constexpr double kTimeSlack = 1e-5;

// Parents come out before their children, so the destroy hooks that walk this list run from the
// top down.
void CollectSubtree(GameObject& go, std::vector<GameObject*>& out) {
    out.push_back(&go);
    for (Transform* c : go.transform().children()) CollectSubtree(c->gameObject(), out);
}

template <typename Fn>
void ForEachBehaviour(GameObject& go, Fn&& fn) {
    // By index: hooks may add components while we walk.
    for (size_t i = 0; i < go.components().size(); ++i)
        if (auto* b = go.components()[i]->As<Behaviour>()) fn(*b);
}
}  // namespace

std::atomic<World*> World::current_{nullptr};

namespace {
// A class name outside templates as the C++ ABI spells it: "12SoundManager", or nested,
// "N2td12SoundManagerE" (each part after its length). Empty for any other kind of name.
std::string PlainClassName(std::string_view mangled) {
    // "N2td12SoundManagerE" loses its N and E here; the loop then reads 2 and "td", 12 and
    // "SoundManager", and joins them as "td::SoundManager".
    const bool nested = mangled.size() > 2 && mangled.front() == 'N' && mangled.back() == 'E';
    if (nested) mangled = mangled.substr(1, mangled.size() - 2);
    std::string out;
    while (!mangled.empty()) {
        size_t length = 0, digits = 0;
        // Six digits at most keep `length` far from overflow.
        while (digits < mangled.size() && digits < 6 && mangled[digits] >= '0' && mangled[digits] <= '9')
            length = length * 10 + size_t(mangled[digits++] - '0');
        // A part that does not start with a length means a template or some other form.
        // "N2td3FooIiEE" yields td and Foo, then stops at the 'I' and returns empty, so TypeName
        // takes another route.
        if (digits == 0 || length == 0 || length > mangled.size() - digits) return {};
        const std::string_view part = mangled.substr(digits, length);
        if (!out.empty()) out += "::";
        out += part == "_GLOBAL__N_1" ? std::string_view("(anonymous namespace)") : part;
        mangled.remove_prefix(digits + length);
        // Without the N…E wrapper only a single part is valid; anything left over, as in
        // "3FooIiE", is not a plain class name.
        if (!nested && !mangled.empty()) return {};
    }
    return out;
}
}  // namespace

// Tries the cheap parser first, then the demangler where there is one, and falls back to the raw
// name, so the result is still usable in a message when neither can read it.
std::string TypeName(const std::type_info& type) {
    std::string name = PlainClassName(type.name());
#ifndef __EMSCRIPTEN__
    // Templates and the rest by the runtime's demangler. The browser build goes without it: it
    // would add 48 KB to the page for the wording of a wiring error.
    if (name.empty()) {
        int status = 0;
        // The demangler returns a malloc'd buffer that the caller owns, hence std::free as the
        // deleter.
        std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                        std::free);
        if (status == 0 && readable) name = readable.get();
    }
#endif
    if (name.empty()) name = type.name();
    // Whole qualifiers only: the "td::" inside "std::" stays.
    for (std::string_view noise : {"td::", "(anonymous namespace)::"})
        for (size_t at = 0; (at = name.find(noise, at)) != std::string::npos;) {
            // A letter, digit or underscore before the match means it is the tail of a longer
            // name. In "std::string" the match at 1 follows 's' and is stepped over, while
            // "Required<td::SoundManager>" becomes "Required<SoundManager>". After an erase `at`
            // stays put, so a qualifier that slides into its place is tested too.
            const char before = at > 0 ? name[at - 1] : ' ';
            if (std::isalnum(static_cast<unsigned char>(before)) || before == '_')
                at += noise.size();
            else
                name.erase(at, noise.size());
        }
    return name;
}

// Does not return: Require relies on the throw, having no value to give after this call.
void detail::MissingService(std::string_view who, const std::type_info& what) {
    const std::string name = TypeName(what);
    const bool vowel = !name.empty() && std::string_view("AEIOU").find(name[0]) != std::string_view::npos;
    throw WiringError(std::string(who) + (vowel ? " needs an " : " needs a ") + name + " in its world, and there is none");
}

// Slots hold plain pointers, so the world does not own what is registered. Clearing an id beyond
// the table has nothing to do and must not grow it.
void World::SetServiceSlot(size_t id, void* service) {
    if (id >= services_.size()) {
        if (!service) return;
        services_.resize(id + 1, nullptr);
    }
    services_[id] = service;
}

// The table shares ownership, so overwriting a slot drops its hold on the former value.
void World::SetLocalSlot(size_t id, std::shared_ptr<void> local) {
    if (id >= locals_.size()) locals_.resize(id + 1);
    locals_[id] = std::move(local);
}

World::World() {
    current_.store(this, std::memory_order_release);
    destroys_.reserve(256);
    // Room for a match's objects and behaviours (pooled bullets and effects fly as roots), so
    // taking a pooled one mid-fight does not grow the lists.
    roots_.reserve(1024);
    for (auto& list : active_) list.reserve(1024);
    pendingStarts_.reserve(1024);
    // Routine records for more than a crowded match keeps at once (about a hundred), so starting
    // one mid-fight never allocates.
    constexpr size_t kRoutineRoom = 256;
    // Finished records stay in tasks_ until CompactLists moves them to freeTasks_, so both lists
    // need the room.
    tasks_.reserve(2 * kRoutineRoom);
    freeTasks_.reserve(2 * kRoutineRoom);
    for (size_t i = 0; i < kRoutineRoom; ++i) freeTasks_.push_back(std::make_unique<RoutineTask>());
    Time::Reset();
}

World::~World() {
    // While it tears down this is the world its objects' OnDestroy talks to (and unregisters from).
    World* const before = current_.exchange(this);
    // Objects go first, so their OnDisable/OnDestroy can still reach the systems.
    while (!roots_.empty()) DestroyImmediate(roots_.back());
    // A coroutine handle does not own its frame, so any frame still held must be destroyed by hand
    // before its record goes.
    for (auto& t : tasks_)
        if (t->top) t->top.destroy();
    tasks_.clear();
    // Freed while the systems and the service table still exist, since component destructors run
    // here.
    graveyard_.clear();
    objects_.clear();
    systems_.clear();
    services_.clear();
    // Last: the objects' OnDisable/OnDestroy above still read and leave them. Moved out first, so
    // nothing a dropped value lets go of can reach a half-cleared table.
    auto locals = std::move(locals_);
    locals.clear();
    // If this world was the current one, none is current afterwards; otherwise the world that was
    // current before the teardown gets its place back.
    current_.store(before == this ? nullptr : before, std::memory_order_release);
}

// ---------------------------------------------------------------------------------------------
// Objects

GameObject& World::CreateGameObject(std::string name, Transform* parent) {
    auto go = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    GameObject& ref = *go;
    // The object's own position in objects_, so destroying it needs no search.
    // DestroyGameObjectNow must keep it right when it moves objects about.
    ref.storeIndex_ = objects_.size();
    ref.scene_ = activeScene_;
    objects_.push_back(std::move(go));
    ++objectCount_;
    // Each object begins as a root, even one with a parent to come; OnParentChanged takes it off
    // the list once it is attached.
    roots_.push_back(&ref);
    if (lifecycleHold_ > 0) batchRoots_.push_back(&ref);
    if (parent) ref.transform().SetParent(parent, false);
    return ref;
}

GameObject* World::InstantiatePrefab(const Prefab& prefab, const Vector3& position, const Quaternion& rotation,
                                     Transform* parent) {
    GameObject* root;
    {
        // Holds all hooks back until the braces close, so Wire, Awake and OnEnable find the
        // hierarchy built and already at its position and rotation.
        LifecycleBatch batch(*this);
        root = &CreateGameObject(prefab.name, parent);
        root->sourcePrefab_ = &prefab;
        root->activeSelf_ = prefab.active;
        // Settles the root's flag before build runs, so children attached to an inactive prefab
        // come out inactive as well. Their behaviours are still wired when the batch closes, but
        // Awake waits for activation.
        RefreshActiveState(*root);
        if (prefab.build) prefab.build(*root);
        // A negative count means not counted yet; the first instance built fills it in for the
        // later ones.
        if (prefab.childCount < 0) prefab.childCount = root->transform().childCount();
        root->transform().SetPosition(position);
        root->transform().SetRotation(rotation);
    }  // the batch wakes the new hierarchy as it closes
    return root;
}

GameObject* World::Find(std::string_view name) const {
    // Depth-first with an explicit stack. Roots and children are pushed in reverse, so they are
    // popped in their listed order and the first match in hierarchy order wins.
    std::vector<GameObject*> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        // Skipping before the children are pushed leaves out the whole subtree of an inactive or
        // dying object.
        if (!g->activeInHierarchy_ || g->destroying_) continue;
        if (g->name() == name) return g;
        const auto& ch = g->transform().children();
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
    return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
    // Same walk and same skipping as in Find, with the tag as the test.
    std::vector<GameObject*> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        if (!g->activeInHierarchy_ || g->destroying_) continue;
        if (g->CompareTag(tag)) return g;
        const auto& ch = g->transform().children();
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
    return nullptr;
}

void World::DontDestroyOnLoad(GameObject* go) {
    if (!go) return;
    // The mark goes on the root because DestroySceneObjects looks at roots only; keeping a child
    // therefore keeps its whole tree.
    go->transform().root().gameObject().dontDestroyOnLoad_ = true;
}

void World::DestroySceneObjects(int scene) {
    // Gathered first, since each destroy changes roots_. If a hook of one object destroys another
    // on this list, that one is still in the graveyard, and DestroyImmediate returns as it is no
    // longer alive.
    std::vector<GameObject*> doomed;
    for (GameObject* r : roots_)
        if (r->scene_ == scene && !r->dontDestroyOnLoad_) doomed.push_back(r);
    for (GameObject* g : doomed) DestroyImmediate(g);
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

World::LifecycleBatch::LifecycleBatch(World& w) : world_(w), unwinding_(std::uncaught_exceptions()) {
    // Batches nest by count: only the outermost one to close wakes anything.
    ++world_.lifecycleHold_;
}

// May throw, because waking runs Wire(), where a missing manager raises a WiringError that has to
// reach whoever builds the scene.
World::LifecycleBatch::~LifecycleBatch() noexcept(false) {
    if (--world_.lifecycleHold_ > 0) return;
    std::vector<GameObject*> roots;
    // Taken out before waking: the hold is already released, so hooks may open batches of their
    // own and fill batchRoots_ again.
    roots.swap(world_.batchRoots_);
    std::vector<std::shared_ptr<ObjectLife>> lives;
    lives.reserve(roots.size());
    // A life record outlasts its object and has a null `object` once that is destroyed, so an
    // entry killed by an earlier one's hook is skipped. Listing an object twice does no harm,
    // since RefreshBehaviour acts only on what has changed.
    for (GameObject* g : roots) lives.push_back(g->Life());
    auto wake = [&] {
        for (size_t i = 0; i < roots.size(); ++i)
            if (lives[i]->object) world_.Awaken(*roots[i]);
    };
    // More exceptions in flight than at construction means the build itself failed. Letting a
    // second one out during that unwinding would end the program. Comparing counts, not testing
    // for zero, keeps a batch opened during some other unwinding working normally.
    if (std::uncaught_exceptions() <= unwinding_) {
        wake();
        return;
    }
    try {
        wake();
    } catch (...) {  // the build's own error is the one to tell
    }
}

// Wakes the object's own behaviours before its children's, and gives up on the subtree if a hook
// destroys the object.
void World::Awaken(GameObject& go) {
    if (go.destroying_) return;
    auto life = go.Life();
    ForEachBehaviour(go, [&](Behaviour& b) {
        if (life->object) RefreshBehaviour(b);
    });
    if (!life->object) return;
    // A copy, because hooks may attach or detach children while this walks. A child destroyed
    // meanwhile is turned away by the destroying_ test.
    std::vector<Transform*> children = go.transform().children();
    for (Transform* c : children) Awaken(c->gameObject());
}

void World::OnComponentAttached(GameObject& go, Component& c) {
    auto* b = c.As<Behaviour>();
    if (!b) return;
    // Rises with each behaviour attached and is not changed afterwards; ListActive sorts by it and
    // ForEachRunning finds its place with it.
    b->seq_ = nextSeq_++;
    if (lifecycleHold_ > 0) batchRoots_.push_back(&go);
    else RefreshBehaviour(*b);
}

// Brings a behaviour's hooks in line with its flags and can be called at any time. Wire runs once
// even on an inactive object, Awake once on the first activation even if the behaviour is
// disabled, and OnEnable or OnDisable only when the state changes. Each flag is set before its
// hook, so a hook that leads back here does not run twice.
void World::RefreshBehaviour(Behaviour& b) {
    if (lifecycleHold_ > 0) return;
    GameObject& go = b.gameObject();
    if (go.destroying_ || !b.IsAlive()) return;
    if (!b.wired_) {
        b.wired_ = true;
        b.Wire();
        // Wire may have destroyed the behaviour or its object, so both are tested again.
        if (go.destroying_ || !b.IsAlive()) return;
    }
    if (!go.activeInHierarchy_) {
        if (b.activeAndEnabled_) {
            b.activeAndEnabled_ = false;
            b.OnDisable();
        }
        return;
    }
    if (!b.awoken_) {
        b.awoken_ = true;
        b.Awake();
        if (go.destroying_ || !go.activeInHierarchy_) return;
    }
    // Read after Awake, so a behaviour that disables itself there gets no OnEnable and is not
    // listed.
    bool want = b.enabled_;
    if (want && !b.activeAndEnabled_) {
        b.activeAndEnabled_ = true;
        ListActive(b);
        // Start waits for RunPendingStarts. The queued flag prevents a second entry when the
        // behaviour is switched off and on again before that.
        if (!b.started_ && !b.startQueued_) {
            b.startQueued_ = true;
            pendingStarts_.push_back(&b);
        }
        b.OnEnable();
    } else if (!want && b.activeAndEnabled_) {
        b.activeAndEnabled_ = false;
        MarkUnlisted(b);
        b.OnDisable();
    }
}

void World::ListActive(Behaviour& b) {
    // An entry outlives a switch-off until CompactLists removes it, so switching back on before
    // then must not insert a duplicate.
    if (b.activeEntry_) return;
    for (int k = 0; k < kFrameHookCount; ++k) {
        if (!(b.frameHooks_ & (1u << k))) continue;
        std::vector<ActiveEntry>& list = active_[k];
        // Keeps the list sorted by creation: with 3 and 8 listed, 5 goes in between, however late
        // it was switched on.
        auto it = std::lower_bound(list.begin(), list.end(), b.seq_,
                                   [](const ActiveEntry& x, uint64_t seq) { return x.seq < seq; });
        list.insert(it, ActiveEntry{&b, b.seq_});
    }
    b.activeEntry_ = true;
    // Tells a walk in progress that positions may have shifted.
    ++activeVersion_;
}

// Runs fn on every started, active and enabled behaviour that existed when the walk began, in
// creation order, as a walk over all of them would: one switched on ahead of the walk is still
// reached, one switched off before its turn is skipped.
template <typename Fn>
void World::ForEachRunning(uint8_t hook, Fn&& fn) {
    // The hook is a mask with a single bit set, and that bit's position is the list index: 0b100
    // picks list 2.
    std::vector<ActiveEntry>& active = active_[std::countr_zero(hook)];
    // Behaviours attached during the walk get higher numbers and wait for the next one.
    const uint64_t last = nextSeq_ - 1;
    uint64_t version = activeVersion_;
    size_t i = 0;
    while (i < active.size()) {
        const ActiveEntry& e = active[i];
        // Copied out before fn runs, as an insertion may move the list and leave `e` dangling.
        const uint64_t seq = e.seq;
        if (seq > last) break;
        Behaviour* b = e.behaviour;
        // The walk waits on each behaviour's flags and vtable: ask for the next one's while this
        // one runs.
        if (i + 1 < active.size()) {
            const Behaviour* next = active[i + 1].behaviour;
            __builtin_prefetch(next);
            __builtin_prefetch(&next->activeAndEnabled_);
        }
        if (b->activeAndEnabled_ && b->started_ && !b->unlinked_) fn(*b);
        if (version == activeVersion_) {
            ++i;
            continue;
        }
        // Something was inserted: find our place again (entries are never removed mid-frame).
        version = activeVersion_;
        // With 2, 5, 9 listed and 5 just run, switching on 3 gives 2, 3, 5, 9. Searching past 5
        // lands on 9, so 5 does not run twice and 3 waits for the next walk.
        i = size_t(std::upper_bound(active.begin(), active.end(), seq,
                                    [](uint64_t s, const ActiveEntry& x) { return s < x.seq; }) -
                   active.begin());
    }
}

void World::RefreshActiveState(GameObject& go) {
    // Phase one settles every flag in the subtree, phase two runs the hooks, so a hook sees the
    // whole hierarchy in its new state.
    // Hooks may switch objects too, so each nesting level has its own buffers, kept between
    // calls: taking an object from a pool allocates nothing.
    if (activeScratch_.size() <= activeDepth_) activeScratch_.push_back(std::make_unique<ActiveScratch>());
    // Each buffer is its own heap object, so this reference holds when a nested call grows
    // activeScratch_.
    ActiveScratch& scratch = *activeScratch_[activeDepth_];
    struct Level {
        size_t& depth;
        ActiveScratch& s;
        // Runs on the way out of a throwing hook too, so the depth and buffers stay right for the
        // next call.
        ~Level() {
            s.changed.clear();
            s.stack.clear();
            s.lives.clear();
            --depth;
        }
    } level{++activeDepth_, scratch};
    std::vector<GameObject*>& changed = scratch.changed;
    std::vector<GameObject*>& stack = scratch.stack;
    std::vector<std::shared_ptr<ObjectLife>>& lives = scratch.lives;
    stack.push_back(&go);
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        Transform* p = g->transform().parent();
        // Active means its own switch is on and its parent is active. Parents are settled before
        // their children are pushed, so the parent's flag is already the new one.
        bool want = g->activeSelf_ && (!p || p->gameObject().activeInHierarchy_);
        // An object whose state does not change cannot change anything below it, so its subtree is
        // left alone.
        if (want == g->activeInHierarchy_) continue;
        g->activeInHierarchy_ = want;
        changed.push_back(g);
        const auto& ch = g->transform().children();
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
    if (changed.empty()) return;
    for (GameObject* g : changed) lives.push_back(g->Life());
    for (size_t i = 0; i < changed.size(); ++i) {
        if (!lives[i]->object) continue;
        GameObject& g = *changed[i];
        // Routines end with deactivation even while a batch holds the hooks back; reactivating
        // does not bring them back.
        if (!g.activeInHierarchy_) ForEachBehaviour(g, [&](Behaviour& b) { StopRoutinesOf(b); });
        if (lifecycleHold_ > 0) continue;
        ForEachBehaviour(g, [&](Behaviour& b) {
            // Reads the flags as they are now, so if an earlier hook switched this object again,
            // the latest state counts.
            if (lives[i]->object) RefreshBehaviour(b);
        });
    }
}

void World::OnParentChanged(GameObject& go, Transform* oldParent) {
    Transform* now = go.transform().parent();
    if (!oldParent && now) {
        auto it = std::find(roots_.begin(), roots_.end(), &go);
        if (it != roots_.end()) roots_.erase(it);
    } else if (oldParent && !now) {
        // An object that leaves its parent joins the active scene and loses any keep-alive mark it
        // carried as a former root. Moving between two parents leaves roots_ as it is.
        go.scene_ = activeScene_;
        go.dontDestroyOnLoad_ = false;
        roots_.push_back(&go);
    }
    RefreshActiveState(go);
}

// ---------------------------------------------------------------------------------------------
// Destruction

void World::Destroy(Object* obj, float delay) {
    if (!obj || !obj->IsAlive()) return;
    // Due in game time, with a negative delay taken as zero: asked for at 10 with a delay of 2, it
    // goes at the end of the first frame to reach 12. The life record lets ProcessDestroys notice
    // a target that died earlier without touching its pointer.
    destroys_.push_back({obj, obj->Life(), Time::time + double(std::max(delay, 0.f))});
}

void World::DestroyImmediate(Object* obj) {
    if (!obj || !obj->IsAlive()) return;
    if (auto* go = dynamic_cast<GameObject*>(obj)) DestroyGameObjectNow(*go);
    else if (auto* c = dynamic_cast<Component*>(obj)) DestroyComponentNow(*c);
}

void World::UnlinkBehaviour(Behaviour& b) {
    StopRoutinesOf(b);
    // With `all` set the key is not compared.
    CancelInvokes(b, {}, true);
    b.unlinked_ = true;
    MarkUnlisted(b);
}

void World::DestroyComponentNow(Component& c) {
    if (c.Is<Transform>()) {
        Debug::LogError("a Transform cannot be destroyed on its own; destroy its GameObject");
        return;
    }
    GameObject& go = c.gameObject();
    if (auto* b = c.As<Behaviour>()) {
        StopRoutinesOf(*b);
        CancelInvokes(*b, {}, true);
        if (b->activeAndEnabled_) {
            b->activeAndEnabled_ = false;
            MarkUnlisted(*b);
            b->OnDisable();
        }
        // OnDestroy pairs with Awake: a behaviour that was never active gets neither.
        if (b->awoken_) b->OnDestroy();
        // Stops routines and invokes once more, as OnDisable and OnDestroy may have started new
        // ones.
        UnlinkBehaviour(*b);
    }
    auto& list = go.components_;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == &c) {
            c.MarkDestroyed();
            // Kept until the step ends, because active lists, pendingStarts_ and the code now
            // running may still point at it.
            graveyard_.push_back(std::move(list[i]));
            list.erase(list.begin() + long(i));
            break;
        }
}

void World::DestroyGameObjectNow(GameObject& go) {
    if (go.destroying_) return;
    // OnDestroy hooks may destroy others at once: one kept buffer per nesting level.
    if (destroyScratch_.size() <= destroyDepth_) destroyScratch_.push_back(std::make_unique<std::vector<GameObject*>>());
    std::vector<GameObject*>& subtree = *destroyScratch_[destroyDepth_];
    struct Level {
        size_t& depth;
        std::vector<GameObject*>& list;
        ~Level() {
            list.clear();
            --depth;
        }
    } level{++destroyDepth_, subtree};
    subtree.clear();
    CollectSubtree(go, subtree);
    // Marked as a whole before any hook runs, so hooks cannot wake, refresh or start routines on
    // another part of the dying tree, nor destroy it a second time.
    for (GameObject* g : subtree) g->destroying_ = true;
    for (GameObject* g : subtree)
        ForEachBehaviour(*g, [&](Behaviour& b) {
            StopRoutinesOf(b);
            CancelInvokes(b, {}, true);
            if (b.activeAndEnabled_) {
                b.activeAndEnabled_ = false;
                MarkUnlisted(b);
                b.OnDisable();
            }
        });
    // A second pass, so every behaviour found by the first has been disabled before any OnDestroy
    // runs.
    for (GameObject* g : subtree)
        ForEachBehaviour(*g, [&](Behaviour& b) {
            if (b.awoken_) b.OnDestroy();
        });
    // Hooks may have attached new children to the dying object; they die with it.
    subtree.clear();
    CollectSubtree(go, subtree);

    Transform* parent = go.transform().parent();
    if (parent) {
        auto& ch = parent->children_;
        ch.erase(std::find(ch.begin(), ch.end(), &go.transform()));
        go.transform().parent_ = nullptr;
        if (go.transform().cachedBelow_) go.transform().ForgetWorldPose();
    } else {
        auto it = std::find(roots_.begin(), roots_.end(), &go);
        if (it != roots_.end()) roots_.erase(it);
    }
    for (GameObject* g : subtree) {
        g->destroying_ = true;
        for (auto& c : g->components_) {
            if (auto* b = c->As<Behaviour>()) UnlinkBehaviour(*b);
            c->MarkDestroyed();
        }
        g->MarkDestroyed();
        size_t idx = g->storeIndex_;
        std::unique_ptr<GameObject> owned = std::move(objects_[idx]);
        // The last object fills the gap: with five stored and index 1 leaving, the one at 4 moves
        // to 1 and takes that as its storeIndex_. When the leaving object is itself the last,
        // there is nothing to move.
        if (idx + 1 != objects_.size()) {
            objects_[idx] = std::move(objects_.back());
            objects_[idx]->storeIndex_ = idx;
        }
        objects_.pop_back();
        --objectCount_;
        graveyard_.push_back(std::move(owned));
    }
}

void World::ProcessDestroys(bool all) {
    // The size is read each time round, so an undelayed destroy requested by a hook here is
    // handled in this same pass.
    for (size_t i = 0; i < destroys_.size(); ++i) {
        PendingDestroy& d = destroys_[i];
        if (!d.life->object) {
            d.obj = nullptr;
            continue;
        }
        if (!all && Time::time + kTimeSlack < d.due) continue;
        // Everything needed from `d` is taken before the call: a hook may queue more destroys and
        // move the vector. A null obj marks the entry for removal below.
        Object* obj = d.obj;
        d.obj = nullptr;
        d.life.reset();
        DestroyImmediate(obj);
    }
    destroys_.erase(std::remove_if(destroys_.begin(), destroys_.end(), [](const PendingDestroy& d) { return !d.obj; }),
                    destroys_.end());
}

// ---------------------------------------------------------------------------------------------
// Routines and invokes

RoutineHandle World::StartRoutine(Behaviour& owner, Routine routine) {
    GameObject& go = owner.gameObject();
    if (!owner.IsAlive() || go.destroying_ || !go.activeInHierarchy_) {
        Debug::LogWarning(Concat("routine not started: ", go.name(), " is inactive"));
        return 0;
    }
    // From here the task is responsible for the coroutine frame, and FinishTask destroys it.
    Routine::Handle h = routine.Release();
    if (!h) return 0;
    std::unique_ptr<RoutineTask> task;
    if (freeTasks_.empty()) {
        task = std::make_unique<RoutineTask>();
    } else {
        task = std::move(freeTasks_.back());
        freeTasks_.pop_back();
        *task = RoutineTask{};
    }
    task->id = nextTaskId_++;
    task->owner = &owner;
    task->waits = &waits_;
    // `top` decides when the routine is done and is what gets destroyed; `resumePoint` is where
    // Resume continues.
    task->top = h;
    task->resumePoint = h;
    h.promise().task = task.get();
    RoutineTask& t = *task;
    tasks_.push_back(std::move(task));
    RoutineHandle id = t.id;
    // Runs the first stretch at once, up to its first wait, before the caller has the handle. `t`
    // stays valid if that starts other routines, since tasks_ holds pointers to the records.
    Resume(t);
    return id;
}

void World::Resume(RoutineTask& t) {
    // The old wait is taken off the counts before the routine runs, because running it may
    // register the next.
    waits_.Forget(t.wait);
    t.wait = RoutineWait::None;
    t.running = true;
    t.resumePoint.resume();
    t.running = false;
    // A routine that stopped itself while running was only marked; its frame is destroyed here,
    // once it has suspended.
    if (t.cancelled || t.top.done()) FinishTask(t);
}

void World::FinishTask(RoutineTask& t) {
    t.cancelled = true;
    // Destroying a coroutine that is not suspended is undefined, so a running one keeps just the
    // mark and Resume finishes the job.
    if (t.running || !t.top) return;
    auto h = t.top;
    // Cleared before the destroy, so a destructor inside the frame that leads back here finds
    // nothing left to destroy.
    t.top = {};
    t.resumePoint = {};
    h.destroy();
}

void World::StopRoutine(RoutineHandle handle) {
    if (!handle) return;
    for (auto& t : tasks_)
        if (t->id == handle && !t->cancelled) FinishTask(*t);
}

void World::StopRoutinesOf(const Behaviour& owner) {
    for (size_t i = 0; i < tasks_.size(); ++i) {
        RoutineTask& t = *tasks_[i];
        if (t.owner == &owner && !t.cancelled) FinishTask(t);
    }
}

size_t World::liveRoutineCount() const {
    size_t n = 0;
    for (auto& t : tasks_)
        if (!t->cancelled) ++n;
    return n;
}

void World::ResumeRoutines(RoutineWait kind) {
    // Nothing waits on this kind, or (for the timed and next-frame waits) no timed wait is due yet
    // and nothing waits for the next frame: the walk would wake none.
    switch (kind) {
        case RoutineWait::Seconds:
        case RoutineWait::NextFrame:
            if (waits_.count[int(RoutineWait::NextFrame)] == 0 &&
                (waits_.count[int(RoutineWait::Seconds)] == 0 || Time::time + kTimeSlack < waits_.earliest))
                return;
            // Worked out again below from the waits the walk leaves standing (and any made meanwhile).
            waits_.earliest = std::numeric_limits<double>::infinity();
            break;
        case RoutineWait::EndOfFrame:
        case RoutineWait::FixedUpdate:
            if (waits_.count[int(kind)] == 0) return;
            break;
        case RoutineWait::None:
            break;
    }
    const bool timed = kind == RoutineWait::Seconds || kind == RoutineWait::NextFrame;
    // Routines started by the ones woken here have already run their first stretch and wait for a
    // later pass.
    size_t n = tasks_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineTask& t = *tasks_[i];
        if (t.cancelled) continue;
        if (t.running) {
            if (timed && t.wait == RoutineWait::Seconds) waits_.earliest = std::min(waits_.earliest, t.until);
            continue;
        }
        bool ready = false;
        switch (kind) {
            case RoutineWait::Seconds:
            case RoutineWait::NextFrame:
                // A wait needs a later frame than the one stored: with 7 stored, nothing wakes in
                // frame 7 and frame 8 is the first chance, even for a wait of zero seconds.
                if (t.frame >= Time::frameCount) break;
                if (t.wait == RoutineWait::NextFrame) ready = true;
                else if (t.wait == RoutineWait::Seconds) ready = Time::time + kTimeSlack >= t.until;
                break;
            case RoutineWait::EndOfFrame:
                ready = t.wait == RoutineWait::EndOfFrame;
                break;
            case RoutineWait::FixedUpdate:
                ready = t.wait == RoutineWait::FixedUpdate;
                break;
            case RoutineWait::None:
                break;
        }
        if (ready) Resume(t);
        else if (timed && t.wait == RoutineWait::Seconds) waits_.earliest = std::min(waits_.earliest, t.until);
    }
}

void World::AddInvoke(Behaviour& owner, std::string key, std::function<void()> fn, float delay, float period,
                      bool repeating) {
    // A zero period would never move `due` forward.
    if (repeating && period <= 0.f) {
        Debug::LogError(Concat("InvokeRepeating '", key, "' needs a positive period"));
        return;
    }
    invokes_.push_back({&owner, std::move(key), std::move(fn), Time::time + double(std::max(delay, 0.f)), period,
                        repeating});
}

// Only marks: removing entries here would shift the indices RunInvokes is walking when a callback
// cancels something. CompactLists removes them.
void World::CancelInvokes(const Behaviour& owner, std::string_view key, bool all) {
    for (auto& inv : invokes_)
        if (inv.owner == &owner && (all || inv.key == key)) inv.cancelled = true;
}

bool World::HasInvoke(const Behaviour& owner, std::string_view key) const {
    for (auto& inv : invokes_)
        if (!inv.cancelled && inv.owner == &owner && inv.key == key) return true;
    return false;
}

void World::RunInvokes() {
    // Invokes added by a callback wait until the next frame, even with no delay.
    size_t n = invokes_.size();
    for (size_t i = 0; i < n; ++i) {
        if (invokes_[i].cancelled || Time::time + kTimeSlack < invokes_[i].due) continue;
        // Copy out: the callback may add invokes and move the vector.
        std::function<void()> fn = invokes_[i].fn;
        // Counts from the due time, not from now, so the rhythm does not drift: due at 1.0 with
        // period 0.5 and run at 1.02, it is next due at 1.5. Each entry fires at most once per
        // frame. Updated before the callback, so the callback can cancel its own repetition, and a
        // single call no longer shows up in HasInvoke.
        if (invokes_[i].repeating) invokes_[i].due += invokes_[i].period;
        else invokes_[i].cancelled = true;
        if (fn) fn();
    }
}

// ---------------------------------------------------------------------------------------------
// Systems and the frame

void World::AddSystem(std::unique_ptr<WorldSystem> system) {
    drawing_ = drawing_ || system->Draws();
    systems_.push_back(std::move(system));
    systemKnown_ = 0;
}

void World::RemoveSystem(WorldSystem* system) {
    // Erasing destroys the system, so the caller's pointer is dead afterwards.
    systems_.erase(std::remove_if(systems_.begin(), systems_.end(), [&](auto& s) { return s.get() == system; }),
                   systems_.end());
    systemKnown_ = 0;
    drawing_ = std::any_of(systems_.begin(), systems_.end(), [](auto& s) { return s->Draws(); });
}

void World::RunPendingStarts() {
    // Behaviours that a Start switches on join the end of the queue and start in this same pass.
    for (size_t i = 0; i < pendingStarts_.size(); ++i) {
        Behaviour* b = pendingStarts_[i];
        // Cleared even if Start does not run, so a behaviour switched off before its turn can
        // queue again when it is enabled.
        b->startQueued_ = false;
        if (b->IsAlive() && b->activeAndEnabled_ && !b->started_) {
            b->started_ = true;
            b->Start();
        }
    }
    pendingStarts_.clear();
}

// Has to run before the graveyard is freed, because it reads flags through raw pointers to
// behaviours that may be dead. It also must not run during a walk, since ForEachRunning counts on
// entries staying in place.
void World::CompactLists() {
    if (activeDirty_) {
        // Only the lists of the hooks a stopped behaviour has; a behaviour in no list (no frame
        // hook) keeps its mark: it has nothing to be listed in.
        for (int k = 0; k < kFrameHookCount; ++k)
            if (activeDirty_ & (1u << k))
                std::erase_if(active_[k], [](const ActiveEntry& e) {
                    Behaviour* b = e.behaviour;
                    bool keep = b->activeAndEnabled_ && !b->unlinked_;
                    // Lets ListActive insert the behaviour again the next time it is switched on.
                    if (!keep) b->activeEntry_ = false;
                    return !keep;
                });
        activeDirty_ = 0;
    }
    // Finished tasks keep their records for the next routine.
    size_t kept = 0;
    // Survivors slide down in order: with the second of three finished, the third moves to slot 1
    // and the list shrinks to two. A cancelled task that still has its frame stays.
    for (size_t r = 0; r < tasks_.size(); ++r) {
        if (tasks_[r]->cancelled && !tasks_[r]->top) {
            // A routine stopped while waiting was never resumed, so its wait is still counted;
            // left in, it would make ResumeRoutines walk for nothing.
            waits_.Forget(tasks_[r]->wait);
            freeTasks_.push_back(std::move(tasks_[r]));
        }
        else if (kept != r) tasks_[kept++] = std::move(tasks_[r]);
        else ++kept;
    }
    tasks_.resize(kept);
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](auto& i) { return i.cancelled; }),
                   invokes_.end());
    pendingStarts_.erase(
        std::remove_if(pendingStarts_.begin(), pendingStarts_.end(), [](Behaviour* b) { return !b->IsAlive(); }),
        pendingStarts_.end());
}

// One frame, in the order the hooks depend on: fixed steps, Update, invokes, timed routines,
// LateUpdate, the systems' late, render and end calls, then cleanup.
void World::Step(float dt) {
    current_.store(this, std::memory_order_release);
    Time::inFrame = true;
    Time::unscaledDeltaTime = dt;
    // A negative scale counts as zero. With dt 0.02 and a scale of 0.5, game time moves 0.01.
    const float scaled = Time::timeScale == 1.f ? dt : dt * std::max(Time::timeScale, 0.f);
    Time::deltaTime = scaled;
    Time::time += double(scaled);

    for (auto& s : systems_) s->BeginFrame();

    const double fixedDt = double(Time::fixedDeltaTime);
    int steps = 0;
    // Fixed time catches up in whole steps: with a step of 0.02 and game time 0.05 ahead, two
    // steps run and 0.01 carries over to later frames. The small allowance keeps rounding from
    // delaying a step that is just due.
    while (Time::fixedTime + fixedDt <= Time::time + 1e-7) {
        if (steps == Time::maximumFixedStepsPerFrame) {
            Time::fixedTime = Time::time;  // drop what a long frame could not catch up
            break;
        }
        ++steps;
        Time::fixedTime += fixedDt;
        Time::inFixedTimeStep = true;
        // Fixed hooks see the fixed step as deltaTime; the frame's own value is put back after
        // each step.
        Time::deltaTime = Time::fixedDeltaTime;
        // Ahead of the walk, because ForEachRunning passes over behaviours that have not started.
        RunPendingStarts();
        ForEachRunning(Behaviour::kFixedUpdateHook, [](Behaviour& b) { b.FixedUpdate(); });
        for (auto& s : systems_) s->FixedStep(Time::fixedDeltaTime);
        ResumeRoutines(RoutineWait::FixedUpdate);
        Time::inFixedTimeStep = false;
        Time::deltaTime = scaled;
    }

    // Needed again: a short frame may have had no fixed step, and fixed hooks may have switched on
    // more behaviours.
    RunPendingStarts();
    ForEachRunning(Behaviour::kUpdateHook, [](Behaviour& b) { b.Update(); });
    RunInvokes();
    // Wakes next-frame waits as well; ResumeRoutines treats the two kinds together.
    ResumeRoutines(RoutineWait::Seconds);
    ForEachRunning(Behaviour::kLateUpdateHook, [](Behaviour& b) { b.LateUpdate(); });
    for (auto& s : systems_) s->LateFrame();
    for (auto& s : systems_) s->Render();
    ResumeRoutines(RoutineWait::EndOfFrame);
    for (auto& s : systems_) s->EndFrame();

    ProcessDestroys(false);
    SceneManager::ProcessPending(*this);
    CompactLists();
    // Nothing may touch a destroyed object past this point; CompactLists has just dropped the
    // entries that pointed to them.
    graveyard_.clear();
    // Advanced last, so waits made anywhere in this frame count as belonging to it.
    ++Time::frameCount;
    Time::inFrame = false;
}

// ---------------------------------------------------------------------------------------------

void Destroy(Object* obj, float delay) {
    // With no current world the request is silently dropped.
    if (World* w = World::Current()) w->Destroy(obj, delay);
}

void DestroyImmediate(Object* obj) {
    if (World* w = World::Current()) w->DestroyImmediate(obj);
}

void DontDestroyOnLoad(GameObject* go) {
    if (World* w = World::Current()) w->DontDestroyOnLoad(go);
}

void World::SceneLoaded() {
    // A system must not add or remove systems from this call, as that would invalidate the loop
    // over systems_.
    for (auto& s : systems_) s->SceneLoaded(*this);
}

}  // namespace td
