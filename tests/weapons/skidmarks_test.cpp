// Wheel trails: when points drop, how they fade, and the restart after a car is placed.
#include <gtest/gtest.h>

#include "engine/render/render_quality.h"
#include "support/allocation_counter.h"
#include "support/headless_world.h"
#include "weapons/skidmarks.h"
#include "weapons/wheel_skidmarks.h"

namespace td {
namespace {

using testing::HeadlessWorld;

// Moves its object by a fixed step every frame, before the trail looks at it.
struct Mover : Behaviour {
    // Zero by default, so a wheel stands still until a test sets a step. The step is per frame,
    // not per second.
    Vector3 step{0.f};
    void Update() override { transform().SetPosition(transform().position() + step); }
};

// A trail only keeps points while something draws, so the fixture draws unless told not to.
struct TrailFixture {
    // The member initialisers below have already built the wheel and its trail when this body
    // runs, so drawing is switched on after the trail is added but before the first frame is
    // stepped.
    explicit TrailFixture(bool drawn = true) {
        if (drawn) hw.PretendDrawing();
    }
    // Must stay the first member: members initialise in declaration order, and the wheel comes
    // from this world, then the mover and the trail from the wheel.
    HeadlessWorld hw;
    GameObject& wheel = hw.Create("wheel");
    Mover& mover = wheel.AddComponent<Mover>();
    Skidmarks& trail = wheel.AddComponent<Skidmarks>();
};

TEST(Skidmarks, StandingWheelAddsNoPoints) {
    TrailFixture f;
    f.hw.StepFrames(30);
    // Two points exist even at rest, but they give no mesh until the wheel moves.
    EXPECT_EQ(f.trail.mPoints.size(), 2u);
    EXPECT_EQ(f.trail.mMesh->vertexCount(), 0);
}

TEST(Skidmarks, StraightRunDropsAPointEveryThirdFrame) {
    TrailFixture f;
    f.mover.step = {0.f, 0.f, 0.4f};
    std::vector<int> dropFrames;
    size_t before = f.trail.mPoints.size();
    for (int frame = 1; frame <= 16; ++frame) {
        f.hw.StepFrame();
        // Only growth counts as a drop, so a frame where one point drops and another fades would
        // go unseen. The run is kept to 16 frames.
        if (f.trail.mPoints.size() > before) dropFrames.push_back(frame);
        before = f.trail.mPoints.size();
    }
    // The first movement opens the trail; from then on the head passes 1 unit every third frame.
    ASSERT_GE(dropFrames.size(), 4u);
    EXPECT_EQ(dropFrames[0], 1);
    // At 0.4 a frame, two frames cover 0.8 and three cover 1.2, the first total past 1 unit.
    // Starting at 2 leaves the gap after the opening point unchecked.
    for (size_t i = 2; i < dropFrames.size(); ++i) EXPECT_EQ(dropFrames[i] - dropFrames[i - 1], 3) << i;
    EXPECT_GT(f.trail.mMesh->vertexCount(), 0);
}

TEST(Skidmarks, HeadlessTrailsKeepNoPointsAndStartUnderTheWheelOnceSomethingDraws) {
    TrailFixture f(/*drawn=*/false);
    f.mover.step = {0.f, 0.f, 0.4f};
    f.hw.StepFrames(20);
    EXPECT_TRUE(f.trail.mPoints.empty()) << "nothing draws, so the trail keeps nothing";
    EXPECT_EQ(f.trail.mMesh->vertexCount(), 0);
    f.trail.ResetPoint();  // as a car's placement does, while still headless
    // One more undrawn frame shows that a reset does not seed points by itself.
    f.hw.StepFrame();
    EXPECT_TRUE(f.trail.mPoints.empty());

    f.hw.PretendDrawing();
    // Read after 21 undrawn frames, so about 8.4 along z. Any point with a smaller z was left from
    // the headless stretch.
    const float wheelZ = f.wheel.transform().position().z;
    f.hw.StepFrames(10);
    ASSERT_GT(f.trail.mPoints.size(), 3u);
    // Each point owns two vertices. This has to be an assert, because the loop indexes up to 2k +
    // 1.
    ASSERT_EQ(f.trail.mMesh->vertexCount(), int(f.trail.mPoints.size() * 2));
    const std::vector<Vector3>& v = f.trail.mMesh->vertices();
    for (size_t k = 0; k < f.trail.mPoints.size(); ++k) {
        // The pair straddles its point, so the midpoint gives the position back whatever the
        // trail's width.
        Vector3 mid = (v[2 * k] + v[2 * k + 1]) * 0.5f;
        EXPECT_NEAR(glm::distance(mid, f.trail.mPoints[k]->pos), 0.f, 1e-4f) << "vertex pair " << k;
        EXPECT_GE(f.trail.mPoints[k]->pos.z, wheelZ) << "a point from before anything drew, " << k;
    }
}

TEST(Skidmarks, ATrailThatRemovesItselfStillFadesAndGoesHeadless) {
    TrailFixture f(/*drawn=*/false);
    f.trail.destroyWhenInvisible = true;
    f.mover.step = {0.f, 0.f, 0.4f};
    f.hw.StepFrames(20);
    EXPECT_GT(f.trail.mPoints.size(), 3u) << "it ages as before, to go when faded";
    // Taken while the wheel is alive, because it can be tested after removal. The fixture's plain
    // references to the wheel and its components cannot be used by then.
    Ref<GameObject> wheel(&f.wheel);
    // Stopping ends the supply of fresh points, so the existing ones can all fade.
    f.mover.step = {0.f, 0.f, 0.f};
    f.hw.StepSeconds(3.0);
    EXPECT_FALSE(wheel) << "faded out, so removed";
}

TEST(Skidmarks, SharpTurnClosesTheSegmentOnlyPastHalfItsLength) {
    struct Case {
        // Half of the 1 unit segment is 0.5: a 20 degree turn closes at 0.6 but not at 0.45, while
        // 5 degrees is too slight even at 0.9.
        float turnDegrees, distance;
        bool closes;
    } cases[] = {{20.f, 0.6f, true}, {20.f, 0.45f, false}, {5.f, 0.9f, false}};
    for (const Case& c : cases) {
        TrailFixture f;
        // Each step is longer than 1 unit, so the turn is measured from a freshly closed segment.
        f.mover.step = {0.f, 0.f, 1.2f};
        f.hw.StepFrames(3);  // a few closed straight segments along +z
        // Rotating about the up axis keeps the length, so the angle and the distance vary
        // independently.
        f.mover.step = Vec3::RotateAround({0.f, 0.f, c.distance}, kVec3Up, c.turnDegrees);
        size_t before = f.trail.mPoints.size();
        f.hw.StepFrame();
        EXPECT_EQ(f.trail.mPoints.size() > before, c.closes) << c.turnDegrees << "° after " << c.distance;
    }
}

TEST(Skidmarks, ColourRunsAlongTheGradientWithAge) {
    TrailFixture f;
    f.trail.colors = {Color::Red(), Color::Blue()};
    Color c = f.trail.GetColor(0.25f);
    // The argument is the weight of the first colour: 0.25 gives a quarter red and three quarters
    // blue, so the trail runs towards the last colour as the value falls to 0.
    EXPECT_NEAR(c.r, 0.25f, 1e-5f);
    EXPECT_NEAR(c.b, 0.75f, 1e-5f);
    f.trail.colors.clear();
    EXPECT_EQ(f.trail.GetColor(0.5f), Color::White());
}

TEST(Skidmarks, PointsAreRecycledAndASteadyTrailAllocatesNothing) {
    TrailFixture f;
    f.mover.step = {0.f, 0.f, 0.4f};
    f.hw.StepFrames(240);  // long enough for the oldest points to fade and come back round
    // Shows that points have really come back for reuse; otherwise the zero below could be
    // measured before recycling began.
    EXPECT_FALSE(f.trail.mUnused.empty());
    // Created after the warm-up, so setup and early growth stay out of the count.
    testing::AllocationCounter allocations;
    f.hw.StepFrames(120);
    EXPECT_EQ(allocations.count(), 0u);
}

// A trail that follows the quality keeps its points for that share of its lifetime, so a
// steady run shows a trail that much shorter; other trails keep their full length.
TEST(Skidmarks, QualityShortensOnlyTheTrailsThatFollowIt) {
    struct Case {
        bool follows;
        float share;
        size_t points;  // a point every third frame, living segmentLifetime × share seconds
    };
    for (const Case& c : {Case{true, 1.f, 20}, Case{true, 0.35f, 7}, Case{false, 0.35f, 20}}) {
        SCOPED_TRACE(::testing::Message() << c.follows << " " << c.share);
        TrailFixture f;
        RenderQuality q;
        q.skidLengthScale = c.share;
        RenderQuality::SetCurrent(q);
        f.trail.lengthFollowsQuality = c.follows;
        f.mover.step = {0.f, 0.f, 0.4f};
        f.hw.StepFrames(180);
        EXPECT_NEAR(double(f.trail.mPoints.size()), double(c.points), 2.0);
    }
}

TEST(WheelSkidmarks, RestartAfterPlacementLeavesNoStripeFromWhereTheCarWasMade) {
    HeadlessWorld hw;
    GameObject& car = hw.Create("car");
    GameObject& wheel = hw.Create("wheel", &car.transform());
    auto& trail = wheel.AddComponent<Skidmarks>();
    auto& marks = car.AddComponent<WheelSkidmarks>();
    marks.wheelSkidmarks = {&trail};
    auto& mover = car.AddComponent<Mover>();
    hw.PretendDrawing();

    hw.StepFrame();
    EXPECT_FALSE(trail.enabled()) << "held back while the car is placed";
    car.transform().SetPosition({40.f, 0.f, 40.f});  // placed on its spawn point
    hw.StepSeconds(0.5);
    ASSERT_TRUE(trail.enabled());
    mover.step = {0.f, 0.f, 0.3f};
    // The car now moves along z only, so x stays at 40. Anything below 30 must come from the
    // creation point at x = 0.
    for (int i = 0; i < 30; ++i) {
        hw.StepFrame();
        for (const Vector3& v : trail.mMesh->vertices()) ASSERT_GT(v.x, 30.f) << "a vertex near the creation point";
        for (const Skidmarks::Point* p : trail.mPoints) ASSERT_GT(p->pos.x, 30.f) << "frame " << i;
    }
    // Without this, the vertex loop above would also pass on a mesh that stayed empty.
    EXPECT_GT(trail.mMesh->vertexCount(), 0);
}

}  // namespace
}  // namespace td
