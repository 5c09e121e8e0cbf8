// The computer driver: choosing targets, the shared re-targeting timer, far waypoints, the ray
// fan, steering, wall recovery and the off-screen arrow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/render/camera.h"
#include "vehicles/ai_test_field.h"

namespace td {
namespace {

using testing::AIField;

// ---------------------------------------------------------------------------------------------
// Targeting

TEST(CarAIControlTargeting, OfTwoEquallyNearCarsTheFirstToStepTakesThePlayerAndNoOneElse) {
    AIField f;
    WayPoint* wp = f.AddWaypoint({0.f, 0.f, 80.f});
    CarController* player = f.AddPlayer({0.f, 0.f, 0.f});
    // `a` and `b` stand 10 to either side of the player and `c` 30 away, so only the first two can
    // count as nearest.
    CarAIControl* a = f.AddOpponent({10.f, 0.f, 0.f});
    CarAIControl* b = f.AddOpponent({-10.f, 0.f, 0.f});
    CarAIControl* c = f.AddOpponent({0.f, 0.f, 30.f});
    // Everyone starts with the waypoint as target, so a different target afterwards is the
    // targeting's own doing.
    for (CarAIControl* ai : {a, b, c}) ai->SetNavigationTarget(&wp->transform());

    EXPECT_TRUE(a->IsNearPlayer());
    EXPECT_TRUE(b->IsNearPlayer()) << "equal distances count as near for both";
    EXPECT_FALSE(c->IsNearPlayer());

    f.gm->match.mGameState = E_GameState::RunGame;
    // The single step lets `a`, created first, claim the player before `b` has its turn.
    f.hw.StepFrame(Time::fixedDeltaTime);  // one physics step
    EXPECT_EQ(a->GetNavigationTarget(), &player->transform());
    EXPECT_EQ(b->GetNavigationTarget(), &wp->transform());
    EXPECT_EQ(c->GetNavigationTarget(), &wp->transform());
    // `b` stays just as near for the whole time, yet the number of cars chasing the player must
    // hold at one.
    f.hw.StepFrames(20);
    EXPECT_EQ(f.manager->NavigatePlayerNum(), 1);
}

TEST(CarAIControlTargeting, AWeakCarNeverChasesThePlayerAndHeadsForAFarWaypoint) {
    AIField f;
    WayPoint* farPoint = f.AddWaypoint({0.f, 0.f, 90.f});
    f.AddWaypoint({2.f, 0.f, 2.f});  // too close to be safe
    CarController* player = f.AddPlayer({0.f, 0.f, 0.f});
    // 9 of 100 health is just under the limit for chasing the player, though the car is only 5
    // away from it.
    CarAIControl* weak = f.AddOpponent({5.f, 0.f, 0.f}, 9.f, 100.f);
    f.gm->match.mGameState = E_GameState::RunGame;

    f.hw.StepFrames(30);
    EXPECT_NE(weak->GetNavigationTarget(), &player->transform());
    EXPECT_EQ(weak->GetNavigationTarget(), &farPoint->transform()) << "the empty target became a far waypoint";

    // Just healthy enough: the same car now takes the player.
    weak->carHealth->health = 10.f;
    // At 10 of 100 the limit is met, and a single physics step is enough for the car to switch.
    f.hw.StepFrame(Time::fixedDeltaTime);
    EXPECT_EQ(weak->GetNavigationTarget(), &player->transform());
}

TEST(CarAIControlTargeting, NearestRivalIsTheNearestOneItIsAtLeastAsHealthyAs) {
    AIField f;
    WayPoint* wp = f.AddWaypoint({0.f, 0.f, 90.f});
    CarAIControl* me = f.AddOpponent({0.f, 0.f, 0.f}, 40.f);
    // The stronger rival is nearer, 15 against 25, so picking by distance alone would give the
    // wrong car.
    CarAIControl* strong = f.AddOpponent({15.f, 0.f, 0.f}, 60.f);
    CarAIControl* weaker = f.AddOpponent({0.f, 0.f, 25.f}, 30.f);
    EXPECT_EQ(me->GetNearCarNow(), &weaker->transform());

    // One point above the 40 of `me` is enough to rule this rival out, which leaves none.
    weaker->carHealth->health = 41.f;
    EXPECT_EQ(me->GetNearCarNow(), &wp->transform()) << "no rival it can beat: a far waypoint";
    (void)strong;
}

TEST(CarAIControlTargeting, FarWaypointsOnlyElseTheFarthestElseNothing) {
    AIField f;
    CarAIControl* me = f.AddOpponent({0.f, 0.f, 0.f});
    // Without waypoints the result is null, so callers have to cope with having nowhere to go.
    EXPECT_EQ(me->GetTheSafeWayPoint(), nullptr);

    // At 5 and 19 both lie within 20, so the fallback must choose the one at 19.
    WayPoint* near1 = f.AddWaypoint({5.f, 0.f, 0.f});
    WayPoint* near2 = f.AddWaypoint({0.f, 0.f, 19.f});
    EXPECT_EQ(me->GetTheSafeWayPoint(), &near2->transform()) << "none beyond 20: the farthest";

    // With waypoints at 30 and 40 the two near ones drop out altogether, and the farthest is no
    // longer preferred: either far one may be drawn.
    WayPoint* far1 = f.AddWaypoint({30.f, 0.f, 0.f});
    WayPoint* far2 = f.AddWaypoint({0.f, 0.f, -40.f});
    // An even draw gives each about 100 of 200. Asking for more than 50 leaves ample room for
    // chance but still catches a one-sided choice.
    int seen1 = 0, seen2 = 0;
    for (int i = 0; i < 200; ++i) {
        Transform* t = me->GetTheSafeWayPoint();
        ASSERT_TRUE(t == &far1->transform() || t == &far2->transform());
        seen1 += t == &far1->transform();
        seen2 += t == &far2->transform();
    }
    EXPECT_GT(seen1, 50);
    EXPECT_GT(seen2, 50);
    (void)near1;
}

TEST(CarAIControlTargeting, OneRetargetingPerThreeSecondsForTheWholeField) {
    AIField f;
    // These stand at x = -90, -30, 30 and 90, all with z = 90, so each is well beyond 20 from
    // every car.
    for (int i = 0; i < 4; ++i) f.AddWaypoint({-90.f + 60.f * float(i), 0.f, 90.f});
    // The marker is a plain object, not a waypoint. The targeting cannot pick it, so a car that no
    // longer points at it has been given a new target.
    GameObject& marker = f.hw.Create("Marker");
    marker.transform().SetPosition({0.f, 0.f, -90.f});
    std::vector<CarAIControl*> cars;
    for (int i = 0; i < 6; ++i) cars.push_back(f.AddOpponent({8.f * float(i), 0.f, 0.f}));
    for (CarAIControl* ai : cars) ai->SetNavigationTarget(&marker.transform());
    f.gm->match.mGameState = E_GameState::RunGame;

    auto retargeted = [&] {
        int n = 0;
        for (CarAIControl* ai : cars) n += ai->GetNavigationTarget() != &marker.transform();
        return n;
    };
    // Puts the marker back on every car, so the next window can be counted from zero.
    auto again = [&] {
        for (CarAIControl* ai : cars) ai->SetNavigationTarget(&marker.transform());
    };
    // 2.9 seconds stop just short of the first window, and the next 0.3 cross it.
    f.hw.StepSeconds(2.9);
    EXPECT_EQ(retargeted(), 0);
    f.hw.StepSeconds(0.3);
    EXPECT_EQ(retargeted(), 1);
    again();
    // The total is now 5.8 seconds, still under the second window at 6; another 0.6 brings it to
    // 6.4.
    f.hw.StepSeconds(2.6);
    EXPECT_EQ(retargeted(), 0) << "the window is shared by every car";
    f.hw.StepSeconds(0.6);
    EXPECT_EQ(retargeted(), 1);
    EXPECT_NE(cars[1]->GetNavigationTarget(), &marker.transform())
        << "the second window goes to the car that has waited longest, not to the first to step";
    again();
    // The marker is not put back during this stretch, so the count adds up across the windows.
    f.hw.StepSeconds(30.0);
    EXPECT_EQ(retargeted(), 6) << "over ten windows every car takes its turn";
    // The starting values lie outside any real time here, so the first car replaces both.
    double newest = 0.0, oldest = 1e9;
    for (CarAIControl* ai : cars) {
        newest = std::max(newest, ai->lastRetargetTime());
        oldest = std::min(oldest, ai->lastRetargetTime());
    }
    // Six turns in a row have five gaps between the first and the last, hence five times the
    // interval.
    EXPECT_NEAR(newest - oldest, 5.0 * CarAIControl::MinTimeToAILogic, 0.2) << "six cars, one turn each in turn";
}

// ---------------------------------------------------------------------------------------------
// Sensing and steering

// A thin static plate on the car layer, square to the ray at `angle` degrees, its face `distance`
// from the origin.
void Plate(AIField& f, float angle, float distance, float width = 0.6f) {
    GameObject& go = f.hw.Create("Plate");
    go.SetLayer(LayerMask::NameToLayer("Car"));
    const Quaternion turn = Quat::AngleAxis(angle, kVec3Up);
    // The box is 0.1 thick, so its centre goes half of that further out. At angle 0 and distance 5
    // the centre is at z = 5.05 and the near face at z = 5.
    go.transform().SetPosition(turn * Vector3(0.f, 0.f, distance + 0.05f));
    go.transform().SetRotation(turn);
    go.AddComponent<BoxCollider>().SetSize({width, 2.f, 0.1f});
}

TEST(CarAIControlSensing, RayFanCases) {
    // `angle`, `distance` and `width` place the plate and `pathSteer` is the steering passed in.
    // The remaining fields are the results expected from the ray fan and from the final steering.
    struct Case {
        const char* what;
        float angle, distance, width;
        float rayInput;
        bool ignoreWaypoint;
        float pathSteer, steer;
    };
    // Normally the two inputs add up: 0.3 from the path and -0.25 from the rays give 0.05. In the
    // last row the waypoint is ignored, so -0.5 is dropped and the 0.8 from the rays stands alone.
    const Case cases[] = {
        {"nothing within reach", 0.f, 50.f, 0.6f, 0.f, false, 0.3f, 0.3f},
        {"a car dead ahead: left and right cancel", 0.f, 5.f, 6.f, 0.f, false, 0.3f, 0.3f},
        {"a wide hit on the right at half length", 25.f, 5.f, 0.6f, -0.25f, false, 0.3f, 0.05f},
        {"a tight hit on the left at 2 of 10", -7.f, 2.f, 0.6f, 0.8f, true, -0.5f, 0.8f},
    };
    for (const Case& c : cases) {
        // A new field per row, so an earlier row's plate cannot be hit again.
        AIField f;
        CarAIControl* me = f.AddOpponent({0.f, 0.f, 0.f});
        // A bumper on the car's own layer that its rays start outside of: never seen.
        GameObject& bumper = f.hw.Create("Bumper", &me->transform());
        bumper.SetLayer(LayerMask::NameToLayer("Car"));
        bumper.transform().SetLocalPosition({0.f, 0.f, 1.6f});
        bumper.AddComponent<BoxCollider>().SetSize({2.f, 1.f, 0.3f});
        Plate(f, c.angle, c.distance, c.width);
        // Lets the new colliders enter the physics queries before the rays are cast.
        f.hw.StepFrame();

        // Called directly, as the match is not running. It leaves its result in rayInput and
        // ignoreWaypointNow, which SteerAndRecover then uses, so the order of the two calls
        // matters.
        me->FixedRaycasts(10, 10, 3, LayerMask::GetMask("Car"));
        EXPECT_NEAR(me->rayInput, c.rayInput, 0.02f) << c.what;
        EXPECT_EQ(me->ignoreWaypointNow, c.ignoreWaypoint) << c.what;
        me->SteerAndRecover(c.pathSteer);
        EXPECT_NEAR(me->steerInput, c.steer, 0.02f) << c.what;
        EXPECT_EQ(me->accelInput, 1.f);
    }
}

TEST(CarAIControlSensing, WallRecoveryStartsAtATenthAndBacksOffFirst) {
    struct Case {
        const char* what;
        bool wall;
        float brakeBefore, mph;
        float brakeAfter;
        bool wallAfter;
        float accelAfter;  // 0 while it backs off the wall
    };
    // Speeds sit just beside the limits: 0.0999 starts a recovery where 0.15 does not. The last
    // row shows that passing 10 does not end a recovery that is still backing off.
    const Case cases[] = {
        {"stopped at a wall", true, 0.f, 0.0999f, -1.f, true, 0.f},
        {"still rolling at a wall", true, 0.f, 0.15f, 0.f, true, 1.f},
        {"stopped, no wall", false, 0.f, 0.f, 0.f, false, 1.f},
        {"just begun, already fast", true, -1.f, 10.01f, -1.f, true, 0.f},
    };
    for (const Case& c : cases) {
        // The body must not be kinematic here, so that the speed given below is a real velocity.
        AIField f(false);
        CarAIControl* me = f.AddOpponent({0.f, 0.f, 0.f});
        me->isColliderWall = c.wall;
        me->brakeInput = c.brakeBefore;
        me->brakeSteerInput = 1.f;
        me->carController->m_Rigidbody = me->GetComponent<Rigidbody>();
        // Dividing by kSpeedUnit gives the velocity that the controller's speed scale reads as
        // `mph`.
        me->carController->m_Rigidbody->SetVelocity({0.f, 0.f, c.mph / CarController::kSpeedUnit});
        me->SteerAndRecover(0.f);
        EXPECT_EQ(me->brakeInput, c.brakeAfter) << c.what;
        EXPECT_EQ(me->isColliderWall, c.wallAfter) << c.what;
        EXPECT_EQ(me->accelInput, c.accelAfter) << c.what;
        // DeltaAngle gives the signed short way round, so a yaw of 359.9999 counts as almost zero
        // and not as a full turn.
        EXPECT_NEAR(Mathf::DeltaAngle(0.f, me->transform().eulerAngles().y), 0.f, 1e-3f)
            << c.what << ": with open ground ahead the body does not turn";
    }
}

// After backing off, the car drives on: rolling forward past 10 ends the recovery as before.
TEST(CarAIControlSensing, AfterBackingOffARecoveryEndsRollingForwardAboveTen) {
    AIField f(false);
    CarAIControl* me = f.AddOpponent({0.f, 0.f, 0.f});
    Rigidbody* body = me->GetComponent<Rigidbody>();
    me->carController->m_Rigidbody = body;
    me->isColliderWall = true;
    // At zero velocity with the wall flag set, this one call starts the recovery.
    me->SteerAndRecover(0.f);
    ASSERT_EQ(me->brakeInput, -1.f);
    // Faster than 10 but in reverse, so a check on the size of the speed alone would end the
    // recovery too early.
    body->SetVelocity({0.f, 0.f, -12.f / CarController::kSpeedUnit});
    // Enough calls to outlast 1.2 seconds of backing off, rounded up with one to spare; a step of
    // 0.02 gives about 61. The world is not stepped, so each SteerAndRecover call has to count as
    // one fixed step.
    const int backing = int(std::ceil(1.2f / Time::fixedDeltaTime)) + 1;
    for (int i = 0; i < backing; ++i) me->SteerAndRecover(0.f);
    EXPECT_EQ(me->brakeInput, -1.f) << "backing away fast is not yet free";
    // Just under the limit: the throttle is back at full while the recovery itself goes on.
    body->SetVelocity({0.f, 0.f, 9.99f / CarController::kSpeedUnit});
    me->SteerAndRecover(0.f);
    EXPECT_EQ(me->brakeInput, -1.f);
    EXPECT_EQ(me->accelInput, 1.f) << "on at full throttle";
    body->SetVelocity({0.f, 0.f, 10.01f / CarController::kSpeedUnit});
    me->SteerAndRecover(0.f);
    EXPECT_EQ(me->brakeInput, 0.f);
    EXPECT_FALSE(me->isColliderWall);
}

// With a wall before its nose the body turns on the spot, towards the side the wall pushed the
// car back to, the shorter way round.
TEST(CarAIControlSensing, TheBodyTurnsTowardsTheWayOutWhileAWallIsAhead) {
    // Both sides are run, because a turn with a fixed direction would pass for one of them.
    for (float side : {1.f, -1.f}) {
        AIField f(false);
        CarAIControl* me = f.AddOpponent({0.f, 0.f, 0.f});
        me->carController->m_Rigidbody = me->GetComponent<Rigidbody>();
        GameObject& wall = f.hw.Create("Wall");
        wall.SetTag("StaticObstacle");
        wall.SetLayer(LayerMask::NameToLayer("StaticObstacle"));
        // With a depth of 0.5 the near face is at z = 2.25, a quarter unit ahead of the car's nose
        // at z = 2.
        wall.transform().SetPosition({0.f, 0.f, 2.5f});
        wall.AddComponent<BoxCollider>().SetSize({20.f, 4.f, 0.5f});
        f.hw.StepFrame();  // the wall takes its place in the queries
        // Met at an angle: the wall pushes the car back and to one side.
        Collision hit;
        hit.gameObject = &wall;
        hit.contactCount = 1;
        // The normal points back at the car and to `side`. The x part is what should decide the
        // turn.
        hit.contacts[0].normal = Vec3::Normalized(Vector3(side, 0.f, -1.f));
        me->OnCollisionEnter(hit);
        ASSERT_TRUE(me->isColliderWall);
        me->SteerAndRecover(0.f);
        ASSERT_EQ(me->brakeInput, -1.f);
        EXPECT_EQ(me->brakeSteerInput, side);
        // One call turns the body by one fixed step's worth of rotSpeed. DeltaAngle keeps a left
        // turn negative, where the raw yaw would read close to 360.
        EXPECT_NEAR(Mathf::DeltaAngle(0.f, me->transform().eulerAngles().y), side * me->rotSpeed * Time::fixedDeltaTime, 1e-3f)
            << "positive turns right";
    }
}

TEST(CarAIControlSensing, RecoverySteersTheOtherWay) {
    AIField f;
    CarAIControl* me = f.AddOpponent({0.f, 0.f, 0.f});
    me->brakeInput = -1.f;
    me->rayInput = 0.2f;
    me->SteerAndRecover(0.4f);
    // Path and rays still add up, 0.4 + 0.2 = 0.6, and the sign flips because brakeInput is -1.
    EXPECT_NEAR(me->steerInput, -0.6f, 1e-5f);
}

TEST(CarAIControlSensing, AWallHitHeadsForAFarWaypointAndTurnsAwayFromItsSide) {
    struct Case {
        const char* what;
        Vector3 waypoint;
        float brakeSteer;
    };
    // The steering is opposite to the waypoint's side. Dead ahead has no side and is treated like
    // the right.
    const Case cases[] = {
        {"waypoint on the right", {40.f, 0.f, 5.f}, -1.f},
        {"waypoint on the left", {-40.f, 0.f, 5.f}, 1.f},
        {"waypoint dead ahead", {0.f, 0.f, 40.f}, -1.f},
    };
    for (const Case& c : cases) {
        AIField f;
        WayPoint* wp = f.AddWaypoint(c.waypoint);
        CarAIControl* me = f.AddOpponent({0.f, 0.f, 0.f});
        GameObject& wall = f.hw.Create("Wall");
        // The wall has no collider and is known only by its tag; the hits are handed to the driver
        // by hand.
        wall.SetTag("StaticObstacle");
        GameObject& crate = f.hw.Create("Crate");
        // No contact is filled in, so there is no wall normal to go by and the waypoint's side
        // decides the steering.
        Collision hit;
        hit.gameObject = &crate;
        me->OnCollisionEnter(hit);
        EXPECT_FALSE(me->isColliderWall) << "only static obstacles count";

        hit.gameObject = &wall;
        me->OnCollisionEnter(hit);
        EXPECT_TRUE(me->isColliderWall);
        EXPECT_EQ(me->GetNavigationTarget(), &wp->transform()) << c.what;
        EXPECT_EQ(me->brakeSteerInput, c.brakeSteer) << c.what;

        // Further hits change nothing until the car is free again.
        GameObject& other = f.hw.Create("Elsewhere");
        me->SetNavigationTarget(&other.transform());
        // The wall flag is still set from the first hit, so this one must not send the car to the
        // waypoint again.
        me->OnCollisionEnter(hit);
        EXPECT_EQ(me->GetNavigationTarget(), &other.transform()) << c.what;
    }
}

TEST(CarAIControlSensing, AWallHitWithNoWaypointsKeepsTheTarget) {
    AIField f;
    CarAIControl* me = f.AddOpponent({0.f, 0.f, 0.f});
    // At x = -30 the rival is on the left, which gives the same 1 as a waypoint on the left.
    CarAIControl* rival = f.AddOpponent({-30.f, 0.f, 0.f});
    me->SetNavigationTarget(&rival->transform());
    GameObject& wall = f.hw.Create("Wall");
    wall.SetTag("StaticObstacle");
    Collision hit;
    hit.gameObject = &wall;
    // The search for a waypoint finds nothing, and the old target must survive that instead of
    // being cleared.
    me->OnCollisionEnter(hit);
    EXPECT_EQ(me->GetNavigationTarget(), &rival->transform());
    EXPECT_EQ(me->brakeSteerInput, 1.f) << "it turns away from the side its target is on";
}

// ---------------------------------------------------------------------------------------------
// The off-screen arrow

class EdgeTipTest : public ::testing::Test {
protected:
    AIField f;
    CarAIControl* me = nullptr;
    GameObject* tip = nullptr;
    void SetUp() override {
        // The expected arrow positions all follow from this size.
        Screen::SetSize(1000, 600);
        me = f.AddOpponent({0.f, 0.f, 0.f});
        me->SetEdgeTip({0.f, 1.f, 0.f, 1.f});
        tip = me->edgeTipObj.get();
        // Set by hand because the tests that call SetOthersAt directly run no frame, and the
        // smoothing depends on it.
        Time::deltaTime = 1.f / 60.f;
    }
    // The screen size is global, so it would otherwise carry over into later tests.
    void TearDown() override { Screen::Reset(); }
};

TEST_F(EdgeTipTest, PlacementCases) {
    // `player` and `other` are screen positions and `start` is where the arrow was before. `at`
    // and `rotation` are where it should end up.
    struct Case {
        const char* what;
        Vector3 player, other, start;
        bool shown;
        Vector3 at;
        float rotation;
    };
    // The arrow stays 15 pixels inside the border: 15 on the left and bottom, 985 on the right,
    // 585 at the top. Zero rotation points up and positive angles turn left. In the corner row the
    // direction is (-1000, -600), so the angle is 180 - atan(1000 / 600) = 120.964. The hidden
    // arrow is parked far off screen but still turned.
    const Case cases[] = {
        {"inside the screen: hidden", {500, 300, 0}, {700, 400, 0}, {0, 0, 0}, false, {-999999.f, 999999.f, 0}, -63.435f},
        {"off the left edge", {500, 300, 0}, {-100, 300, 0}, {0, 0, 0}, true, {15, 300, 0}, 90.f},
        {"through the bottom-left corner: the left edge", {500, 300, 0}, {-500, -300, 0}, {0, 0, 0}, true, {15, 0, 0}, 120.964f},
        {"off the bottom", {500, 300, 0}, {500, -200, 0}, {0, 0, 0}, true, {500, 15, 0}, 180.f},
        {"off the top", {500, 300, 0}, {500, 900, 0}, {0, 0, 0}, true, {500, 585, 0}, 0.f},
        {"off the right", {500, 300, 0}, {1500, 300, 0}, {0, 0, 0}, true, {985, 300, 0}, -90.f},
    };
    for (const Case& c : cases) {
        // Each start is far enough from the expected place for the arrow to jump there at once,
        // which keeps smoothing out of these results.
        tip->transform().SetLocalPosition(c.start);
        me->SetOthersAt(c.player, c.other, tip);
        EXPECT_EQ(tip->activeSelf(), c.shown) << c.what;
        const Vector3 at = tip->transform().localPosition();
        EXPECT_NEAR(at.x, c.at.x, 1e-2f) << c.what;
        EXPECT_NEAR(at.y, c.at.y, 1e-2f) << c.what;
        EXPECT_NEAR(Mathf::DeltaAngle(c.rotation, tip->transform().localEulerAngles().z), 0.f, 1e-2f) << c.what;
    }
}

TEST_F(EdgeTipTest, SmallMovesAreSmoothedAndJumpsAreImmediate) {
    tip->transform().SetLocalPosition({17.f, 300.f, 0.f});
    // The target is x = 15. A part of 3 × 1/60 = 0.05 of the 2 pixels is 0.1, so the arrow should
    // come to about 16.9.
    me->SetOthersAt({500, 300, 0}, {-100, 300, 0}, tip);
    const float x = tip->transform().localPosition().x;
    EXPECT_LT(x, 17.f);
    EXPECT_GT(x, 16.8f) << "2 px: a part of the way, 3 × frame time";

    // Now 40 pixels away, which must be covered in a single call.
    tip->transform().SetLocalPosition({55.f, 300.f, 0.f});
    me->SetOthersAt({500, 300, 0}, {-100, 300, 0}, tip);
    EXPECT_EQ(tip->transform().localPosition(), Vector3(15.f, 300.f, 0.f));
}

TEST_F(EdgeTipTest, FollowsItsCarOnceTheMatchRunsAndSomethingDrawsAndGoesWithIt) {
    GameObject& camGo = f.hw.Create("Main Camera");
    camGo.SetTag("MainCamera");
    camGo.AddComponent<Camera>();
    camGo.transform().SetPosition({0.f, 30.f, 0.f});
    // The camera looks straight down with world forward as its up direction, so a car at x = -300
    // lies off the left of the screen.
    camGo.transform().LookAt(kVec3Zero, kVec3Forward);
    f.AddPlayer({0.f, 0.f, 0.f});
    me->transform().SetPosition({-300.f, 0.f, 0.f});
    const Vector3 before = tip->transform().localPosition();

    f.hw.StepFrames(3);
    EXPECT_EQ(tip->transform().localPosition(), before) << "nothing moves before the match runs";

    f.gm->match.mGameState = E_GameState::RunGame;
    f.hw.StepFrames(2);
    EXPECT_EQ(tip->transform().localPosition(), before) << "only the picture reads it: it rests while nothing draws";

    // From here on the world counts as being drawn, and the next frame must move the arrow.
    f.hw.PretendDrawing();
    f.hw.StepFrame();
    EXPECT_TRUE(tip->activeSelf());
    EXPECT_NEAR(tip->transform().localPosition().x, 15.f, 0.5f) << "on the left edge";
    EXPECT_NEAR(tip->transform().localPosition().y, 300.f, 0.5f);

    me->DestroySelf();
    f.hw.StepFrame();
    EXPECT_FALSE(me->edgeTipObj);
}

}  // namespace
}  // namespace td

namespace td {
namespace {

using testing::AIField;

TEST(CarAIControlSensing, CrawlingAgainstAWallForASecondCountsAsStoppedAndRestingOnOneIsAHit) {
    AIField f(false);
    f.AddWaypoint({40.f, 0.f, 0.f});
    CarAIControl* me = f.AddOpponent({0.f, 0.f, 0.f});
    me->carController->m_Rigidbody = me->GetComponent<Rigidbody>();
    // 0.5 is above the 0.1 that counts as stopped, so only the time spent crawling can start the
    // recovery.
    me->carController->m_Rigidbody->SetVelocity({0.f, 0.f, 0.5f / CarController::kSpeedUnit});
    me->isColliderWall = true;
    // The number of fixed steps in one second, rounded because the division is not exact; a step
    // of 0.02 gives 50. All calls but the last must leave the brake alone, and the last one starts
    // the recovery.
    const int steps = int(std::lround(1.f / Time::fixedDeltaTime));
    for (int i = 0; i < steps - 1; ++i) me->SteerAndRecover(0.f);
    EXPECT_EQ(me->brakeInput, 0.f);
    me->SteerAndRecover(0.f);
    EXPECT_EQ(me->brakeInput, -1.f);

    // Still touching the wall after a recovery ended: standing still there is a new hit.
    me->brakeInput = 0.f;
    // The flag is cleared as well, since a car that still has it set takes no new hit.
    me->isColliderWall = false;
    GameObject& wall = f.hw.Create("Wall");
    wall.SetTag("StaticObstacle");
    Collision touch;
    touch.gameObject = &wall;
    // The body still has its crawling speed, so this touch must not count. The same touch at zero
    // velocity does.
    me->OnCollisionStay(touch);
    EXPECT_FALSE(me->isColliderWall) << "moving along it is fine";
    me->carController->m_Rigidbody->SetVelocity(kVec3Zero);
    me->OnCollisionStay(touch);
    EXPECT_TRUE(me->isColliderWall);
}

}  // namespace
}  // namespace td
