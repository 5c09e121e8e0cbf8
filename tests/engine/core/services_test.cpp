// Managers registered with their world: found through it, unseen from any other world or from a
// loader thread, and gone with it; parts wired to them as their scene is built.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_engine.h"
#include "engine/audio/audio_listener.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/prefab.h"
#include "engine/core/service_ref.h"
#include "engine/core/wiring.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_controls.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_tweener.h"
#include "support/world_scoped.h"

namespace td {
namespace {

// Checks that what is registered with a world is found through that world and goes away with it.
// Manager is reached through a class-wide ServiceRef, which answers for the current world, while
// Register, Require and Find go through the world of the part that asks. Creating a World makes it
// current, and several tests build a second one to see what the first still answers. Required
// members are filled in Wire, which comes before Awake, and a missing manager ends the build with
// a WiringError. The later tests cover keyed slots, world-held values, per-world local state and
// the engine's own class-wide hooks.
struct Manager : Behaviour {
    static inline ServiceRef<Manager> Instance;
    void Awake() override { Instance = this; }
    // Unguarded on purpose: a manager torn down with its world must clear that world's entry only.
    void OnDestroy() override { Instance = nullptr; }
};

// With no build batch open, Awake runs inside AddComponent, so the manager is already registered
// when this returns.
Manager& MakeManager(World& world) { return world.CreateGameObject("Manager").AddComponent<Manager>(); }

// Registers with its own world, as the game's managers do; a part that needs it asks its own world.
struct Registered : Behaviour {
    // Registration happens on waking, so a part wired earlier in the same build does not find this
    // manager.
    void Awake() override { Register(*this); }
    void OnDestroy() override { Unregister(*this); }
};
struct NeedsRegistered : Behaviour {
    Registered* wired = nullptr;
    // Require throws a WiringError when the world has none, so wired is set only on success. It is
    // a plain pointer and does not notice the manager going away.
    void Awake() override { wired = &Require<Registered>(*this); }
};

TEST(WorldWiring, APartGetsItsManagerFromItsOwnWorldAndAMissingOneStopsTheBuildWithBothNames) {
    World first;
    Registered& manager = first.CreateGameObject("Manager").AddComponent<Registered>();
    EXPECT_EQ(first.CreateGameObject("User").AddComponent<NeedsRegistered>().wired, &manager);
    EXPECT_EQ(Find<Registered>(manager), &manager);

    World second;  // current now, but the first world's parts still answer from their own
    EXPECT_EQ(Find<Registered>(manager), &manager);
    GameObject& lonely = second.CreateGameObject("User");
    try {
        // Awake runs inside this call, so the error comes out of AddComponent itself.
        lonely.AddComponent<NeedsRegistered>();
        ADD_FAILURE() << "no WiringError";
    } catch (const WiringError& e) {
        EXPECT_STREQ(e.what(), "NeedsRegistered needs a Registered in its world, and there is none");
    }
    // Find answers null where Require throws. The object itself is still usable after its part
    // failed to build.
    EXPECT_EQ(Find<Registered>(lonely.transform()), nullptr);

    // OnDestroy runs before this returns, so the slot is already empty on the next line.
    first.DestroyImmediate(&manager.gameObject());
    EXPECT_EQ(first.GetService<Registered>(), nullptr);
}

// Takes its manager when wired and keeps it; says in which hook it had it.
struct KeepsRegistered : Behaviour {
    Required<Registered> manager;
    bool hadItAwake = false;
    // Passing the part lets later errors name both it and the manager it uses.
    void Wire() override { manager.Take(*this); }
    // Dereferencing an unfilled Required throws, so the flag stays false only if Awake has not
    // run.
    void Awake() override { hadItAwake = &*manager != nullptr; }
};

// Returns a fixed text when nothing is thrown, so a build that wrongly succeeds fails the
// comparison with a readable message. Other exceptions pass through.
std::string WiringMessage(const std::function<void()>& build) {
    try {
        build();
    } catch (const WiringError& e) {
        return e.what();
    }
    return "no WiringError";
}

TEST(WorldWiring, PartsAreWiredAsTheBuildClosesInTheOrderTheyWereMadeActiveOrNot) {
    World world;
    KeepsRegistered* on = nullptr;
    KeepsRegistered* off = nullptr;
    {
        // The inner scope ends the batch: parts are wired and woken at its closing brace, which is
        // why both pointers are declared outside it.
        World::LifecycleBatch build(world);
        world.CreateGameObject("Manager").AddComponent<Registered>();
        on = &world.CreateGameObject("On").AddComponent<KeepsRegistered>();
        GameObject& hidden = world.CreateGameObject("Off");
        off = &hidden.AddComponent<KeepsRegistered>();
        // Switched off before the batch closes, so this part never wakes but must still be wired.
        hidden.SetActive(false);
    }
    EXPECT_TRUE(on->hadItAwake);
    EXPECT_FALSE(off->hadItAwake) << "a switched-off part is wired, not woken";
    EXPECT_EQ(&*off->manager, world.GetService<Registered>());

    // Built before its manager, or without one: the build stops, even for a part that is off.
    World early;
    // The part comes first and the manager second, so at wiring time the manager has not yet
    // registered. Order within a build matters, not just presence.
    EXPECT_EQ(WiringMessage([&] {
                  World::LifecycleBatch build(early);
                  GameObject& hidden = early.CreateGameObject("Off");
                  hidden.SetActive(false);
                  hidden.AddComponent<KeepsRegistered>();
                  early.CreateGameObject("Manager").AddComponent<Registered>();
              }),
              "KeepsRegistered needs a Registered in its world, and there is none");
    World none;
    const Prefab* part = Prefabs::Register([] {
        Prefab p;
        p.name = "Part";
        // The root is built switched off, so this also checks that instantiating a prefab wires
        // parts that will not wake.
        p.active = false;
        p.build = [](GameObject& root) { root.AddComponent<KeepsRegistered>(); };
        return p;
    }());
    // No batch is opened here: InstantiatePrefab has to do the wiring itself.
    EXPECT_EQ(WiringMessage([&] { none.InstantiatePrefab(*part, kVec3Zero, kQuatIdentity, nullptr); }),
              "KeepsRegistered needs a Registered in its world, and there is none");
}

TEST(WorldWiring, ABuildThatFailsOnItsOwnTellsItsOwnError) {
    World world;
    try {
        World::LifecycleBatch build(world);
        // This part would fail its wiring too, as the world has no manager. The batch closes while
        // the exception below is on its way out, and a second one leaving a destructor then would
        // end the program.
        world.CreateGameObject("Lonely").AddComponent<KeepsRegistered>();
        throw std::runtime_error("bad data file");
    } catch (const std::runtime_error& e) {
        // The text shows that it is the build's own error that arrived, not one about the missing
        // manager.
        EXPECT_STREQ(e.what(), "bad data file");
    }
}

TEST(WorldWiring, AManagerUsedAfterItWentNamesThePart) {
    World world;
    Registered& manager = world.CreateGameObject("Manager").AddComponent<Registered>();
    KeepsRegistered& part = world.CreateGameObject("User").AddComponent<KeepsRegistered>();
    EXPECT_EQ(&*part.manager, &manager);
    world.DestroyImmediate(&manager.gameObject());
    // The part still holds its Required after the manager has gone, and using it must raise an
    // error instead of handing out a dead object.
    EXPECT_EQ(WiringMessage([&] { (void)*part.manager; }), "KeepsRegistered uses its Registered, which is gone");
    // Never taken by a part, so the message has no part name to give and says "a part" instead.
    const Required<Registered> untaken;
    EXPECT_EQ(WiringMessage([&] { (void)*untaken; }), "a part uses its Registered before it was wired");
}

// A nested type, to check that the outer type's name is kept while the namespaces, the unnamed one
// included, are dropped.
struct Outer {
    struct Inner {};
};

TEST(WorldWiring, TypeNamesReadWithoutNamespaces) {
    EXPECT_EQ(TypeName(typeid(World)), "World");
    EXPECT_EQ(TypeName(typeid(Registered)), "Registered");
    EXPECT_EQ(TypeName(typeid(Outer::Inner)), "Outer::Inner");
    EXPECT_EQ(TypeName(typeid(int)), "int");
    // rfind from position 0 tests only the beginning, because the spelling of the rest, such as
    // the allocator argument, varies between compilers.
    EXPECT_EQ(TypeName(typeid(std::vector<World*>)).rfind("std::vector<World*", 0), 0u);
}

TEST(WorldServices, AnswerNothingWithoutAWorld) {
    { World passing; }
    // The world above ended with its braces, so from here on there is none to ask.
    ASSERT_EQ(World::Current(), nullptr);
    EXPECT_FALSE(Manager::Instance);
    EXPECT_TRUE(Manager::Instance == nullptr);
    Manager::Instance = nullptr;  // writing with no world is a no-op, not a crash
    EXPECT_EQ(Manager::Instance.get(), nullptr);
}

TEST(WorldServices, BelongToTheirWorldAndDieWithIt) {
    auto first = std::make_unique<World>();
    Manager& firstManager = MakeManager(*first);
    EXPECT_TRUE(Manager::Instance == &firstManager);
    EXPECT_EQ(first->GetService<Manager>(), &firstManager);

    // The second world becomes current while the first is still alive, so the class-wide handle
    // now looks in an empty slot.
    auto second = std::make_unique<World>();
    EXPECT_FALSE(Manager::Instance) << "a manager of another world is not visible";
    EXPECT_EQ(second->GetService<Manager>(), nullptr);
    Manager& secondManager = MakeManager(*second);
    // Waking the second manager wrote to its own world's slot and left the first world's entry as
    // it was.
    EXPECT_EQ(first->GetService<Manager>(), &firstManager);

    // The first manager's OnDestroy writes null through the class-wide handle, and that write has
    // to land in the world being torn down, not in the current one.
    first.reset();  // while the second world is current
    EXPECT_EQ(World::Current(), second.get());
    EXPECT_TRUE(Manager::Instance == &secondManager) << "tearing down one world left the other's manager alone";

    second.reset();
    EXPECT_FALSE(Manager::Instance);
    World next;
    EXPECT_FALSE(Manager::Instance) << "a new world starts with no managers";
}

TEST(WorldServices, RemoveOnlyUnseatsTheRegisteredOne) {
    World world;
    Manager& kept = MakeManager(world);
    Manager& other = MakeManager(world);  // wakes second and takes the slot
    EXPECT_EQ(world.GetService<Manager>(), &other);
    // Puts the first manager back by hand, so that the second is alive but no longer holds the
    // slot.
    world.SetService<Manager>(&kept);
    // Removing a manager that does not hold the slot must change nothing. Otherwise a late goodbye
    // from an old manager would unseat its successor.
    world.RemoveService<Manager>(&other);
    EXPECT_EQ(world.GetService<Manager>(), &kept);
    world.RemoveService<Manager>(&kept);
    EXPECT_EQ(world.GetService<Manager>(), nullptr);
}

TEST(WorldServices, LoaderThreadsSeeNone) {
    World world;
    Manager& manager = MakeManager(world);
    // Starts out non-null, so a null afterwards proves that the thread really read the handle. The
    // join comes before the check, so the two threads never touch seen at once.
    Manager* seen = &manager;
    std::thread([&seen] { seen = Manager::Instance; }).join();
    EXPECT_EQ(seen, nullptr);
    EXPECT_TRUE(Manager::Instance == &manager);
}

TEST(WorldServices, KeysTellApartTwoPointersOfOneType) {
    // The keys are only tags that tell slots apart, so they need no definition.
    struct FirstKey;
    struct SecondKey;
    static ServiceRef<Transform, FirstKey> first;
    static ServiceRef<Transform, SecondKey> second;
    World world;
    Transform& a = world.CreateGameObject("A").transform();
    first = &a;
    EXPECT_TRUE(first == &a);
    EXPECT_FALSE(second) << "a second key is a slot of its own";
    // Setting a keyed slot does not register the object as its type's service.
    EXPECT_EQ(world.GetService<Transform>(), nullptr) << "nor is it the type's unkeyed slot";
}

TEST(WorldServices, WorldValuesReadEmptyWhereUnsetAndOffThread) {
    struct HookKey;
    static WorldValue<std::function<int()>, HookKey> hook;
    EXPECT_FALSE(hook) << "no world";
    // The world made next must not pick this value up, which the check after it confirms.
    hook = [] { return 7; };  // dropped: no world to hold it
    World world;
    EXPECT_FALSE(hook);
    hook = [] { return 7; };
    ASSERT_TRUE(hook);
    EXPECT_EQ(hook(), 7);
    // Starts true so that the false expected below can only come from the other thread's read.
    bool seenOffThread = true;
    std::thread([&seenOffThread] { seenOffThread = static_cast<bool>(hook); }).join();
    EXPECT_FALSE(seenOffThread);
}

TEST(WorldServices, LocalStateOutlivesTheObjectsThatLeaveIt) {
    // A component that leaves its world's list as it is destroyed: the list must still be there.
    struct Member : Behaviour {
        // One list per world, kept under its own type as the key.
        struct List {
            std::vector<Member*> items;
        };
        // Local makes the list on first use, whereas FindLocal only looks and gives null until
        // then, as the check before the first member shows.
        void OnEnable() override { gameObject().world().Local<List>().items.push_back(this); }
        // Looks the list up again through the world, even during teardown, so the world must keep
        // its local state until its objects are gone.
        void OnDisable() override {
            auto& items = gameObject().world().Local<List>().items;
            items.erase(std::remove(items.begin(), items.end(), this), items.end());
        }
    };
    auto world = std::make_unique<World>();
    EXPECT_EQ(world->FindLocal<Member::List>(), nullptr);
    world->CreateGameObject("A").AddComponent<Member>();
    world->CreateGameObject("B").AddComponent<Member>();
    ASSERT_NE(world->FindLocal<Member::List>(), nullptr);
    EXPECT_EQ(world->FindLocal<Member::List>()->items.size(), 2u);
    world.reset();  // the members leave during teardown; a sanitized build catches a freed list
    World next;
    // The list belonged to the old world, so the new one starts without any.
    EXPECT_EQ(next.FindLocal<Member::List>(), nullptr);
}

// The engine's class-wide pointers and hooks, each held by the world it was set in.
using testing::WorldScopedCase;
// Holds nothing itself: each case brings a name, a function that sets something up in a given
// world, and a probe that tells whether it can be seen now.
class EngineClassWide : public ::testing::TestWithParam<WorldScopedCase> {};

TEST_P(EngineClassWide, BelongsToItsWorld) { testing::ExpectWorldScoped(GetParam()); }

// Class-wide state added to the engine belongs in this list too. Its probe should answer true only
// where its setup was done.
INSTANTIATE_TEST_SUITE_P(
    WorldServices, EngineClassWide,
    ::testing::Values(
        WorldScopedCase{"TweenerFinishing",
                        [](World& w) { UITweener::finishing = &w.CreateGameObject("Tween").AddComponent<TweenScale>(); },
                        [] { return UITweener::finishing != nullptr; }},
        WorldScopedCase{"ButtonClicking",
                        [](World& w) { UIButton::clicking = &w.CreateGameObject("Button").AddComponent<UIButton>(); },
                        [] { return UIButton::clicking != nullptr; }},
        WorldScopedCase{"ButtonClickSound", [](World&) { UIButton::clickSound = [] {}; },
                        [] { return static_cast<bool>(UIButton::clickSound); }},
        // A world whose only ears are switched off is silent; another world is not.
        WorldScopedCase{"SilencedListeners",
                        [](World& w) { w.CreateGameObject("Ears").AddComponent<AudioListener>().SetEnabled(false); },
                        [] { return AudioEngine::masterGain() == 0.f; }},
        // The UI of one world takes presses; another world's presses reach the game.
        WorldScopedCase{"PointerClaimTest",
                        [](World&) { Input::SetPointerClaimTest([](Vector2) { return true; }); },
                        [] {
                            // The claim is read while the press is held, then the pointer is
                            // released so that no press carries over into the next probe.
                            Input::InjectPointer({10.f, 10.f}, true);
                            const bool claimed = Input::pointerClaimed();
                            Input::InjectPointer({10.f, 10.f}, false);
                            return claimed;
                        }},
        WorldScopedCase{"EnabledCameras", [](World& w) { w.CreateGameObject("Camera").AddComponent<Camera>(); },
                        [] { return !Camera::allCameras().empty(); }},
        WorldScopedCase{"EnabledUIRoots", [](World& w) { w.CreateGameObject("UI Root").AddComponent<UIRoot>(); },
                        [] { return !UIRoot::list().empty(); }},
        WorldScopedCase{"WorldViewProvider",
                        [](World&) {
                            // The provider's return value is what the probe below reports. The
                            // contents of the view are not checked.
                            UIRoot::SetWorldViewProvider([](UIWorldView& v) {
                                v.worldToScreen = [](const Vector3& p) { return p; };
                                return true;
                            });
                        },
                        [] {
                            UIWorldView view;
                            return UIRoot::GetWorldView(view);
                        }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace td
