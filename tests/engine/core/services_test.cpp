// Managers registered with their world: found through it, unseen from any other world or from a
// loader thread, and gone with it.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "engine/core/component.h"
#include "engine/core/service_ref.h"
#include "engine/core/world.h"

namespace td {
namespace {

struct Manager : Behaviour {
    static inline ServiceRef<Manager> Instance;
    void Awake() override { Instance = this; }
    // Unguarded on purpose: a manager torn down with its world must clear that world's entry only.
    void OnDestroy() override { Instance = nullptr; }
};

Manager& MakeManager(World& world) { return world.CreateGameObject("Manager").AddComponent<Manager>(); }

TEST(WorldServices, AnswerNothingWithoutAWorld) {
    { World passing; }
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

    auto second = std::make_unique<World>();
    EXPECT_FALSE(Manager::Instance) << "a manager of another world is not visible";
    EXPECT_EQ(second->GetService<Manager>(), nullptr);
    Manager& secondManager = MakeManager(*second);
    EXPECT_EQ(first->GetService<Manager>(), &firstManager);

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
    world.SetService<Manager>(&kept);
    world.RemoveService<Manager>(&other);
    EXPECT_EQ(world.GetService<Manager>(), &kept);
    world.RemoveService<Manager>(&kept);
    EXPECT_EQ(world.GetService<Manager>(), nullptr);
}

TEST(WorldServices, LoaderThreadsSeeNone) {
    World world;
    Manager& manager = MakeManager(world);
    Manager* seen = &manager;
    std::thread([&seen] { seen = Manager::Instance; }).join();
    EXPECT_EQ(seen, nullptr);
    EXPECT_TRUE(Manager::Instance == &manager);
}

}  // namespace
}  // namespace td
