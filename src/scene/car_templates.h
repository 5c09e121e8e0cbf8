// The car templates: nine models from data/cars.json, each registered twice under the names the
// catalogue gives (the player's variant with driving input and engine sound, the computer
// variant), and the floating health bar template.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "vehicles/car_controller.h"

namespace td {

class Mesh;

struct CarWheelSpec {
    float radius = 0.45f, width = 0.4f, x = 1.f, front = 1.3f, rear = -1.3f;
    float suspensionDistance = 0.25f, spring = 40000.f, damper = 5000.f, targetPosition = 0.5f, mass = 20.f;
    float forwardStiffness = 1.f, sidewaysStiffness = 1.f, rollInfluence = 0.25f;
};

struct CarTuning {
    CarDriveType driveType = CarDriveType::FourWheelDrive;
    Vector3 centreOfMass{0.f};
    float maximumSteerAngle = 30.f, steerHelper = 0.7f, tractionControl = 0.3f, fullTorqueOverAllWheels = 3000.f;
    float reverseTorque = 800.f, maxHandbrakeTorque = 1e8f, downforce = 100.f;
    SpeedType speedType = SpeedType::MPH;
    float revRangeBoundary = 1.f, slipLimit = 0.3f, brakeTorque = 20000.f;
};

struct CarSpec {
    std::string id, name;
    Vector3 hullCenter{0.f}, hullSize{1.f};
    Vector3 gunMount{0.f};
    CarWheelSpec wheels;
    CarTuning tuning;
    std::string destroyEffect;  // template name of the wreck explosion
    std::shared_ptr<Mesh> bodyMesh, wheelMeshLeft, wheelMeshRight;
    std::shared_ptr<Mesh> wheelShadowMesh;  // what a wheel casts: its tyre, plainer, both sides alike
};

// Reads a cars document; throws DataError naming file and field.
std::vector<CarSpec> LoadCarSpecs(const DataNode& root);

// Adds a car's objects and components under `root` (the template's build).
void BuildCar(GameObject& root, const CarSpec& spec, bool isAI);

// Reads data/cars.json and data/catalogue.json and registers every car template and the health
// bar. Throws DataError on a bad file, before anything is registered.
void RegisterCarTemplates();

// Names of the children the rest of the game looks for on a car.
inline constexpr const char* kCarBodyTriggerName = "BodyTrigger";
inline constexpr const char* kCarGunMountName = "GunMount";

}  // namespace td
