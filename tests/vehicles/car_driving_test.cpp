// Every car of the catalogue must drive like a car on open ground under the player's input.
#include <cmath>

#include "vehicles/car_user_control.h"
#include "vehicles/vehicle_world.h"

namespace td {
namespace {

using testing::VehicleWorld;

class CarDrivingTest : public VehicleWorld, public ::testing::WithParamInterface<std::string> {};

TEST_P(CarDrivingTest, ReachesItsCapTurnsTightlyAndStaysUpright) {
    CarController* car = MakeCar(GetParam(), false);
    ASSERT_NE(car, nullptr);
    Rigidbody& body = Body(*car);
    hw.StepSeconds(0.5);  // settles; no input yet means straight on at full throttle

    const float cap = car->MaxSpeed() / 2.2369363f;  // metres per second once capped
    float reachedAt = -1.f;
    float lowestUp = 1.f;
    for (int f = 0; f < 60 * 4; ++f) {
        hw.StepFrame();
        if (reachedAt < 0.f && Vec3::Magnitude(body.velocity()) > cap * 0.95f) reachedAt = float(f) / 60.f;
        lowestUp = std::min(lowestUp, car->transform().up().y);
    }
    EXPECT_GT(reachedAt, 0.f) << "never reached its cap of " << cap;
    EXPECT_LT(reachedAt, 3.f) << "slow to reach its cap";

    // Push the stick to the right (world +x) while heading +z: the car swings round to +x.
    Input::SetAxisOverride("Horizontal", 1.f);
    Input::SetAxisOverride("Vertical", 0.f);
    const Vector3 start = car->transform().position();
    hw.StepSeconds(1.5);
    const float heading = car->transform().eulerAngles().y;
    EXPECT_NEAR(Mathf::DeltaAngle(heading, 90.f), 0.f, 15.f);
    const Vector3 moved = car->transform().position() - start;
    EXPECT_GT(moved.x, 3.f) << "drives off to the right";
    EXPECT_LT(moved.z, 25.f) << "turns within a chase radius";

    // A slalom: the stick swept 60° either side of straight up the field.
    for (int s = 0; s < 8; ++s) {
        Input::SetAxisOverride("Horizontal", s % 2 ? -0.87f : 0.87f);
        Input::SetAxisOverride("Vertical", 0.5f);
        for (int f = 0; f < 45; ++f) {
            hw.StepFrame();
            lowestUp = std::min(lowestUp, car->transform().up().y);
        }
    }
    EXPECT_GT(lowestUp, 0.8f) << "stays on its wheels";
    EXPECT_GT(Vec3::Magnitude(body.velocity()), cap * 0.5f) << "keeps going";
}

INSTANTIATE_TEST_SUITE_P(EveryCar, CarDrivingTest,
                         ::testing::Values("001", "002", "003", "004", "005", "006", "007", "008", "009"),
                         [](const auto& info) { return "Car" + info.param; });

}  // namespace
}  // namespace td
