// A flat test ground with the game's services and car templates, for the vehicle tests.
#pragma once

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "scene/car_templates.h"
#include "scene/services_scene.h"
#include "services/prefab_manager.h"
#include "support/headless_world.h"
#include "vehicles/car_controller.h"
#include "vehicles/car_health.h"

namespace td::testing {

class VehicleWorld : public ::testing::Test {
protected:
    HeadlessWorld hw;

    void SetUp() override {
        BuildServices(hw.world());
        RegisterCarTemplates();
        GameObject& ground = hw.Create("Ground");
        ground.SetLayer(LayerMask::NameToLayer("Ground"));
        ground.transform().SetPosition({0.f, -0.5f, 0.f});
        ground.AddComponent<BoxCollider>().SetSize({600.f, 1.f, 600.f});
    }
    void TearDown() override { Input::ClearAxisOverrides(); }

    // A fresh car from the catalogue, placed and identified the way the match does it.
    CarController* MakeCar(const std::string& typeId, bool ai, const Vector3& at = {0.f, 0.2f, 0.f},
                           float yaw = 0.f, const std::string& gameId = "000") {
        GameObject* go = ai ? World::Current()->GetService<PrefabManager>()->GetPlayerAIObj(typeId) : World::Current()->GetService<PrefabManager>()->GetPlayerObj(typeId);
        if (!go) return nullptr;
        go->transform().SetPositionAndRotation(at, Quat::Euler(0.f, yaw, 0.f));
        auto* car = go->GetComponent<CarController>();
        car->carTypeId = typeId;
        car->carGameId = gameId;
        return car;
    }
    static Rigidbody& Body(CarController& car) { return *car.GetComponent<Rigidbody>(); }
};

}  // namespace td::testing
