// Cars stay in play: a stranded car is set back on its wheels at the nearest spawn point, a car
// that fell out of the arena is wrecked.
#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "match/game_manager.h"
#include "match/game_world.h"
#include "state/spawn_item.h"
#include "support/headless_world.h"
#include "support/match_services.h"
#include "vehicles/car_controller.h"
#include "vehicles/car_health.h"
#include "vehicles/out_of_bounds.h"

namespace td {
namespace {

// A world with an arena of three spawn points and one car hanging over it. Each test builds its
// own, so rescues and damage start from nothing.
struct StrandedFixture {
    testing::HeadlessWorld hw;
    GameManager* gm = nullptr;
    GameObject* car = nullptr;
    OutOfBounds* guard = nullptr;
    CarHealth* health = nullptr;

    StrandedFixture() {
        gm = &testing::AddMatchManager(hw.world());
        GameObject& arena = hw.Create("Arena");
        GameWorld& world = arena.AddComponent<GameWorld>();
        // Seen from the car above the origin, the second point is about 9.4 away and the others
        // about 57. The nearest is neither first nor last, so picking by list position would fail.
        for (Vector3 at : {Vector3(40, 0, 40), Vector3(-5, 0, 8), Vector3(-40, 0, -40)}) {
            GameObject& spot = hw.Create("Spawn", &arena.transform());
            spot.transform().SetPosition(at);
            world.spawnItems.push_back(&spot.AddComponent<SpawnItem>());
        }
        gm->UseArena(&world);

        // Hanging in the air with its wheels touching nothing (no gravity, no ground).
        car = &hw.Create("Car");
        // Pitched 80° nose down, the car's up vector has a y of only cos 80°, about 0.17, so the
        // upright check cannot pass unless the car is turned.
        car->transform().SetPositionAndRotation({0, 5, 0}, Quat::Euler(80, 30, 0));
        car->AddComponent<BoxCollider>().SetSize({2, 1, 4});
        Rigidbody& body = car->AddComponent<Rigidbody>();
        body.SetUseGravity(false);
        CarController& controller = car->AddComponent<CarController>();
        for (int i = 0; i < 4; ++i) {
            GameObject& w = hw.Create("Wheel", &car->transform());
            // Even indices go left and odd ones right; the first two are the front pair.
            w.transform().SetLocalPosition({i % 2 ? 0.8f : -0.8f, 0.f, i < 2 ? 1.3f : -1.3f});
            controller.m_WheelColliders[size_t(i)] = &w.AddComponent<WheelCollider>();
        }
        health = &car->AddComponent<CarHealth>();
        guard = &car->AddComponent<OutOfBounds>();
    }
};

TEST(OutOfBounds, AStrandedCarIsSetBackOnItsWheelsAtTheNearestSpawnPoint) {
    StrandedFixture f;
    f.hw.StepSeconds(2.0);
    EXPECT_EQ(f.guard->rescues(), 0) << "a moment in the air is not stranded";
    // Brings the total to 3.5 s. Exactly one rescue by then puts the wait between 2 and 3.5 s and
    // shows that the rescued car is not moved again at once.
    f.hw.StepSeconds(1.5);
    ASSERT_EQ(f.guard->rescues(), 1);
    Vector3 p = f.car->transform().position();
    EXPECT_NEAR(p.x, -5.f, 0.3f);
    EXPECT_NEAR(p.z, 8.f, 0.3f);
    Vector3 up = f.car->transform().up();
    EXPECT_GT(up.y, 0.99f) << "upright again";
}

TEST(OutOfBounds, ACarBelowTheFloorIsWreckedOnce) {
    StrandedFixture f;
    // With gravity off the car stays at this depth, and a single frame must be enough to wreck it.
    f.car->transform().SetPosition({0, -30, 0});
    f.hw.StepFrame();
    EXPECT_LE(f.health->health, 0.f);
    EXPECT_TRUE(f.car->GetComponent<CarController>()->isDead);
}

}  // namespace
}  // namespace td
