// The dust a car throws up behind it: only while something draws it.
#include "engine/render/particle_system.h"
#include "vehicles/trail_effect.h"
#include "vehicles/vehicle_world.h"

namespace td {
namespace {

using testing::VehicleWorld;

TEST_F(VehicleWorld, DustRisesBehindADrivingCarOnlyWhileSomethingDraws) {
    CarController* car = MakeCar("001", false);
    ASSERT_NE(car, nullptr);
    TrailEffect* dust = car->GetComponentInChildren<TrailEffect>(true);
    ASSERT_NE(dust, nullptr);
    dust->gameObject().SetActive(true);
    ParticleSystem& cloud = *dust->GetComponent<ParticleSystem>();
    hw.StepSeconds(1.5);  // no input: full throttle straight on
    ASSERT_GT(car->CurrentSpeed(), 10.f);
    EXPECT_EQ(cloud.particleCount(), 0) << "nobody sees it, so none is thrown up";
    EXPECT_TRUE(cloud.IsAlive()) << "a looping cloud stays alive all the same";

    hw.PretendDrawing();
    hw.StepSeconds(0.5);
    EXPECT_GT(cloud.rateOverTime, 0.f);
    EXPECT_GT(cloud.particleCount(), 0) << "dust from the first drawn frames on";
}

}  // namespace
}  // namespace td
