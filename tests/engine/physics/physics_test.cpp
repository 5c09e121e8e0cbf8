// Bodies, triggers, collisions and queries on the real Bullet world, stepped by the frame loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "engine/physics/physics_system.h"
#include "support/headless_world.h"

namespace td {
namespace {

using testing::HeadlessWorld;

// Recorder is how most scenes here are observed: a test builds objects in a HeadlessWorld, steps
// it, then compares these counters with what should have happened. Enters and exits also go into
// the log by the other object's name, which lets a test check order. Stays are only counted, since
// their number depends on how many steps ran. OnCollisionStay is deliberately absent from the
// overrides, and the hook test further down relies on that.
struct Recorder : Behaviour {
    int triggerEnter = 0, triggerStay = 0, triggerExit = 0;
    int collisionEnter = 0, collisionExit = 0;
    std::vector<std::string> log;
    std::string lastCollisionTag;
    Vector3 lastNormal{0.f};
    void OnTriggerEnter(Collider& c) override {
        ++triggerEnter;
        log.push_back("enter " + c.gameObject().name());
    }
    void OnTriggerStay(Collider&) override { ++triggerStay; }
    void OnTriggerExit(Collider& c) override {
        ++triggerExit;
        log.push_back("exit " + c.gameObject().name());
    }
    void OnCollisionEnter(const Collision& c) override {
        ++collisionEnter;
        lastCollisionTag = c.gameObject->tag();
        // The normal is read only when there is a contact point; with none, the value from an
        // earlier collision stays in place.
        if (c.contactCount > 0) lastNormal = c.GetContact(0).normal;
    }
    void OnCollisionExit(const Collision&) override { ++collisionExit; }
};

// The box is 1 high and centred at y = -0.5, so its top lies exactly at y = 0. Resting heights in
// the tests follow from that: a ball of radius 0.5 comes to rest with its centre at 0.5.
GameObject& Ground(HeadlessWorld& hw) {
    GameObject& g = hw.Create("ground");
    g.SetLayer(LayerMask::NameToLayer("Ground"));
    g.transform().SetPosition({0.f, -0.5f, 0.f});
    g.AddComponent<BoxCollider>().SetSize({100.f, 1.f, 100.f});
    return g;
}

TEST(Physics, BodyFallsAndRestsOnGround) {
    HeadlessWorld hw;
    Ground(hw);
    GameObject& ball = hw.Create("ball");
    ball.transform().SetPosition({0.f, 5.f, 0.f});
    ball.AddComponent<SphereCollider>().SetRadius(0.5f);
    auto& rb = ball.AddComponent<Rigidbody>();
    auto& rec = ball.AddComponent<Recorder>();
    hw.StepSeconds(0.5);
    // The ball must drop more than 1 m in this half second. It has 4.5 m to fall before it touches
    // the ground, so this looks at free fall, apart from the resting checks below.
    EXPECT_LT(ball.transform().position().y, 4.f) << "falls";
    hw.StepSeconds(3.0);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f);
    EXPECT_LT(glm::length(rb.velocity()), 0.05f);
    // Lying on the ground is one lasting contact. A count above 1 would mean that the contact was
    // lost and reported again while the ball settled.
    EXPECT_EQ(rec.collisionEnter, 1);
    // Ground() sets a layer but no tag, so the default tag is what arrives here.
    EXPECT_EQ(rec.lastCollisionTag, "Untagged");
    EXPECT_GT(rec.lastNormal.y, 0.9f) << "contact normal points at the receiver";
}

TEST(Physics, ScriptMovedBodyIsTakenByNextStep) {
    HeadlessWorld hw;
    Ground(hw);
    GameObject& box = hw.Create("box");
    box.transform().SetPosition({0.f, 0.5f, 0.f});
    box.AddComponent<BoxCollider>();
    auto& rb = box.AddComponent<Rigidbody>();
    hw.StepSeconds(0.5);
    // The pose is written through the transform and not through the Rigidbody. The checks then
    // read both sides, so they fail if the step ignores the script's pose or writes the body's old
    // one back over it.
    box.transform().SetPosition({10.f, 0.5f, 3.f});
    box.transform().SetRotation(Quat::Euler(0.f, 90.f, 0.f));
    hw.StepFrames(3);
    EXPECT_NEAR(rb.position().x, 10.f, 0.05f);
    EXPECT_NEAR(box.transform().position().z, 3.f, 0.05f);
    EXPECT_NEAR(box.transform().eulerAngles().y, 90.f, 1.f);
}

// A kinematic trigger "bullet" driven across a target by a script.
struct Mover : Behaviour {
    // Distance moved per fixed step. It starts at zero, so the object stands still until a test
    // sets it.
    Vector3 step{0.f};
    void FixedUpdate() override { transform().SetPosition(transform().position() + step); }
};

struct TriggerCase {
    const char* name;
    bool targetHasBody;      // target is a child of a dynamic body (a car's body trigger)
    bool targetIsTrigger;
    bool bulletHasBody;      // kinematic body on the bullet
    // Enters expected over the whole trip, there and back, so one clean pass each way gives 2. The
    // same number is required of the exits, and of both the bullet and the target.
    int expectedEnters;
};
// GoogleTest finds this overload by argument type and prints the case name in its messages instead
// of the raw bytes of the struct.
void PrintTo(const TriggerCase& c, std::ostream* os) { *os << c.name; }

class TriggerEvents : public ::testing::TestWithParam<TriggerCase> {};

// Each case drives the bullet through one target and back, with a Recorder on both sides, so a
// pair reported to only one of them fails. The cases differ in whether the target hangs on a
// dynamic body, whether it is a trigger, and whether the bullet has a body.
TEST_P(TriggerEvents, EnterOncePerEntryAndExitOnLeaving) {
    const TriggerCase& tc = GetParam();
    HeadlessWorld hw;
    Ground(hw);
    GameObject* targetObj;
    if (tc.targetHasBody) {
        GameObject& car = hw.Create("car");
        car.transform().SetPosition({0.f, 1.f, 0.f});
        car.AddComponent<BoxCollider>().SetSize({2.f, 1.f, 4.f});
        car.AddComponent<Rigidbody>().SetMass(1000.f);
        GameObject& body = hw.Create("bodyTrigger", &car.transform());
        body.SetLayer(LayerMask::NameToLayer("UnderAttack"));
        auto& bt = body.AddComponent<BoxCollider>();
        // The settled car has its centre at y = 0.5, so the hull ends at 1.0 and this trigger at
        // 1.5. The bullet flies at 1.3 with radius 0.1, covering 1.2 to 1.4, and so passes through
        // the trigger without touching the hull.
        bt.SetSize({2.4f, 2.f, 4.4f});  // reaches above the hull
        bt.SetTrigger(true);
        targetObj = &body;
    } else {
        GameObject& wall = hw.Create("target");
        wall.transform().SetPosition({0.f, 1.f, 0.f});
        auto& c = wall.AddComponent<BoxCollider>();
        c.SetSize({1.f, 2.f, 1.f});
        c.SetTrigger(tc.targetIsTrigger);
        targetObj = &wall;
    }
    auto& targetRec = targetObj->AddComponent<Recorder>();

    GameObject& bullet = hw.Create("bullet");
    bullet.SetLayer(LayerMask::NameToLayer("Bullet"));
    bullet.transform().SetPosition({-6.f, 1.3f, 0.f});  // above the hull of a settled car
    auto& sc = bullet.AddComponent<SphereCollider>();
    sc.SetRadius(0.1f);
    sc.SetTrigger(true);
    // Without this body the bullet is a static collider that a script happens to move, and the
    // cases that leave it out expect no events at all.
    if (tc.bulletHasBody) bullet.AddComponent<Rigidbody>().SetKinematic(true);
    auto& mover = bullet.AddComponent<Mover>();
    auto& bulletRec = bullet.AddComponent<Recorder>();

    hw.StepSeconds(0.5);  // the car settles
    mover.step = {0.25f, 0.f, 0.f};
    // To come out beyond the car's trigger the bullet must pass x = 1.3 (half width 1.2 plus
    // radius 0.1), which takes 30 steps of 0.25 from x = -6. A shorter run or a smaller step could
    // end inside the target and lose an exit.
    hw.StepSeconds(1.2);  // right through
    mover.step = {-0.25f, 0.f, 0.f};
    hw.StepSeconds(1.2);  // and back again

    EXPECT_EQ(bulletRec.triggerEnter, tc.expectedEnters);
    EXPECT_EQ(bulletRec.triggerExit, tc.expectedEnters);
    EXPECT_EQ(targetRec.triggerEnter, tc.expectedEnters);
    EXPECT_EQ(targetRec.triggerExit, tc.expectedEnters);
    if (tc.expectedEnters > 0) {
        // A step of 0.25 is much shorter than the narrowest target, 1 wide, so the bullet is
        // inside for several steps in a row and stays must be seen between enter and exit.
        EXPECT_GT(targetRec.triggerStay, 0);
    }
    // The car's hull does rest on the ground, but this Recorder sits on the child trigger, which
    // has no part in that contact.
    EXPECT_EQ(targetRec.collisionEnter, 0) << "a trigger never makes collision events";
}

// The last argument turns each case name into a test name, so the names must be unique and made of
// characters GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(
    Pairs, TriggerEvents,
    ::testing::Values(TriggerCase{"KinematicTriggerThroughStaticSolid", false, false, true, 2},
                      TriggerCase{"KinematicTriggerThroughStaticTrigger", false, true, true, 2},
                      TriggerCase{"TriggerAgainstCarBodyTrigger", true, true, true, 2},
                      TriggerCase{"StaticTriggerThroughStaticSolid", false, false, false, 0},
                      TriggerCase{"StaticTriggerThroughStaticTrigger", false, true, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Hands itself back (switches off) on the first touch, like a pooled bullet.
struct SelfReturning : Behaviour {
    int enters = 0;
    void OnTriggerEnter(Collider&) override {
        ++enters;
        // This runs while the physics is still handing out callbacks, so the pair ends in the
        // middle of its own enter event.
        gameObject().SetActive(false);
    }
};

TEST(Physics, SwitchingOffInsideACallbackEndsThePairAndReuseEntersAgain) {
    HeadlessWorld hw;
    GameObject& zone = hw.Create("zone");
    zone.AddComponent<BoxCollider>().SetSize({2.f, 2.f, 2.f});
    auto& zoneRec = zone.AddComponent<Recorder>();
    GameObject& bullet = hw.Create("bullet");
    // The bullet starts inside the zone and never moves, so the enter comes from the overlap
    // alone.
    bullet.transform().SetPosition({0.f, 0.f, 0.f});
    bullet.AddComponent<SphereCollider>().SetTrigger(true);
    bullet.AddComponent<Rigidbody>().SetKinematic(true);
    auto& ret = bullet.AddComponent<SelfReturning>();
    hw.StepFrames(3);
    // Three frames pass but only one enter is counted, because the bullet is off after the first.
    EXPECT_EQ(ret.enters, 1);
    EXPECT_EQ(zoneRec.triggerEnter, 1);
    EXPECT_EQ(zoneRec.triggerExit, 1) << "the other side learns the pair ended";
    bullet.SetActive(true);  // reused at the same place
    hw.StepFrames(3);
    EXPECT_EQ(ret.enters, 2);
    // Switching off has to forget the old pair completely. If it were remembered, the bullet would
    // count as already inside and this second enter would not come.
    EXPECT_EQ(zoneRec.triggerEnter, 2);
    // Destroyed in the middle of a pair: no callbacks to a dead object, no crash.
    bullet.SetActive(true);
    hw.StepFrame();
    // zoneRec refers to a component of this object, so it must not be read after this line.
    DestroyImmediate(&zone);
    hw.StepFrames(3);
    // Only the bullet's collider is left in the count; the destroyed zone's has gone.
    EXPECT_EQ(PhysicsSystem::Of(hw.world()).colliderCount(), 1);
}

// Puts its object somewhere else at the next fixed step, once.
struct Jump : Behaviour {
    Vector3 to{0.f};
    // Set this after the target position is filled in. The next fixed step uses it up.
    bool armed = false;
    void FixedUpdate() override {
        if (!armed) return;
        // Disarmed before the move, so later steps leave the object free instead of putting it
        // back at the target each time.
        armed = false;
        transform().SetPosition(to);
    }
};

// The jump goes from x = 0 to x = 6 in one step. With radius 0.1 the bullet first touches the near
// zone at x = 1.8, or 0.3 of the way, and the far wall at x = 3.8, about 0.63 of the way. That
// fraction, not the order of creation, must decide who is entered first.
TEST(Physics, AMovingTriggerMeetsWhatItPassedSinceTheLastStepInTheOrderItMetThem) {
    HeadlessWorld hw;
    // The far wall is made first, so only the way there can put the near zone first. Both are
    // thinner than the jump: standing at either end the bullet touches neither.
    GameObject& far = hw.Create("far");
    far.transform().SetPosition({4.f, 0.f, 0.f});
    far.AddComponent<BoxCollider>().SetSize({0.2f, 2.f, 2.f});
    auto& farRec = far.AddComponent<Recorder>();
    GameObject& near = hw.Create("near");
    near.transform().SetPosition({2.f, 0.f, 0.f});
    auto& zone = near.AddComponent<BoxCollider>();
    zone.SetSize({0.2f, 2.f, 2.f});
    zone.SetTrigger(true);
    GameObject& bullet = hw.Create("bullet");
    bullet.SetLayer(LayerMask::NameToLayer("Bullet"));
    auto& sc = bullet.AddComponent<SphereCollider>();
    sc.SetRadius(0.1f);
    sc.SetTrigger(true);
    bullet.AddComponent<Rigidbody>().SetKinematic(true);
    auto& jump = bullet.AddComponent<Jump>();
    auto& rec = bullet.AddComponent<Recorder>();
    hw.StepFrames(3);
    // Shows that nothing is touched from the starting point, so every entry in the log below comes
    // from the jump.
    EXPECT_TRUE(rec.log.empty());

    jump.to = {6.f, 0.f, 0.f};
    jump.armed = true;
    hw.StepFrames(3);
    // The whole sequence is compared: both enters come before either exit, and the far wall is
    // left before the near zone.
    EXPECT_EQ(rec.log, (std::vector<std::string>{"enter near", "enter far", "exit far", "exit near"}));
    EXPECT_EQ(farRec.triggerEnter, 1);
    EXPECT_EQ(farRec.triggerExit, 1);

    // Queries still see it where it is.
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({6.f, 5.f, 0.f}, {0.f, -1.f, 0.f}, 10.f, LayerMask::GetMask("Bullet"), &hit));
    EXPECT_EQ(hit.collider, &sc);
    // The ray starts at y = 5 and meets the top of the sphere at y = 0.1, hence 4.9.
    EXPECT_NEAR(hit.distance, 4.9f, 1e-3f);
    // This sphere reaches down to y = 0 and the bullet up to y = 0.1, so they overlap by 0.1.
    const std::vector<Collider*> around = Physics::OverlapSphere({6.f, 0.5f, 0.f}, 0.5f, LayerMask::GetMask("Bullet"));
    EXPECT_EQ(around, std::vector<Collider*>{&sc});
}

// Contacts go only to the classes that override a hook, their own or inherited; one it cannot
// see (a private override) is called all the same.
struct EntersOnly : Behaviour {
    int enters = 0;
    void OnTriggerEnter(Collider&) override { ++enters; }
};
// Overrides nothing itself, so its hooks can only be found by looking through the base class.
struct InheritsRecorder : Recorder {};
class HiddenExit : public Behaviour {
public:
    int exits = 0;

private:
    void OnTriggerExit(Collider&) override { ++exits; }
};

TEST(Physics, ContactsReachTheClassesThatHaveTheHook) {
    EXPECT_EQ(Behaviour::PhysicsHooksOf<Mover>(), 0);
    EXPECT_EQ(Behaviour::PhysicsHooksOf<EntersOnly>(), Behaviour::kTriggerEnterHook);
    // Recorder overrides every hook except OnCollisionStay, so exactly that bit is missing. Adding
    // that override to Recorder would break this line.
    EXPECT_EQ(Behaviour::PhysicsHooksOf<InheritsRecorder>(),
              Behaviour::kAllPhysicsHooks & ~Behaviour::kCollisionStayHook);
    // Only the exit bit is checked here; whether other bits are set for a class with a private
    // override is left open.
    EXPECT_TRUE(Behaviour::PhysicsHooksOf<HiddenExit>() & Behaviour::kTriggerExitHook);

    HeadlessWorld hw;
    GameObject& zone = hw.Create("zone");
    zone.AddComponent<BoxCollider>().SetSize({2.f, 2.f, 2.f});
    // Its step stays zero, so it only writes the same position back. It stands among the others as
    // a script with no hooks on an object that does get contacts.
    zone.AddComponent<Mover>();
    auto& enters = zone.AddComponent<EntersOnly>();
    auto& hidden = zone.AddComponent<HiddenExit>();
    auto& inherits = zone.AddComponent<InheritsRecorder>();
    GameObject& bullet = hw.Create("bullet");
    bullet.AddComponent<SphereCollider>().SetTrigger(true);
    bullet.AddComponent<Rigidbody>().SetKinematic(true);
    hw.StepFrames(6);
    // Ten units along z is far outside a zone 2 wide, which ends the pair and brings the exits.
    bullet.transform().SetPosition({0.f, 0.f, 10.f});
    hw.StepFrames(6);
    EXPECT_EQ(enters.enters, 1);
    EXPECT_EQ(inherits.triggerEnter, 1);
    EXPECT_GT(inherits.triggerStay, 2);
    EXPECT_EQ(inherits.triggerExit, 1);
    EXPECT_EQ(hidden.exits, 1);
}

// A parked object keeps its shape, so what changed while it was off must still reach the physics.
struct ParkedChange {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*change)(GameObject& ball);
    float reach;  // how far above the ball's centre a ray from above meets it afterwards
};

void PrintTo(const ParkedChange& c, std::ostream* os) { *os << c.name; }

class ParkedObjects : public ::testing::TestWithParam<ParkedChange> {};

TEST_P(ParkedObjects, ComeBackWithWhatChangedWhileParked) {
    HeadlessWorld hw;
    GameObject& ball = hw.Create("ball");
    ball.AddComponent<SphereCollider>().SetRadius(0.5f);
    ball.AddComponent<Rigidbody>().SetKinematic(true);
    // The step before parking puts the ball into the physics with its first shape. Without it, the
    // change would be made before there was anything old to come back with.
    hw.StepFrame();
    ball.SetActive(false);
    GetParam().change(ball);
    ball.SetActive(true);
    hw.StepFrame();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0.f, 10.f, 0.f}, {0.f, -1.f, 0.f}, 20.f, ~0, &hit));
    // The ray comes down from y = 10, so 10 minus its distance is the height where it met the
    // ball. With the new radius of 2 it travels 8 and the result is 2.
    EXPECT_NEAR(10.f - hit.distance, GetParam().reach, 0.02f);
}

// The heights follow from a ball of radius 0.5 at the origin: scaled by 3 it reaches 1.5, and with
// its centre raised by 1 it also reaches 1 + 0.5 = 1.5.
INSTANTIATE_TEST_SUITE_P(
    Pooling, ParkedObjects,
    ::testing::Values(ParkedChange{"Unchanged", [](GameObject&) {}, 0.5f},
                      ParkedChange{"NewRadius", [](GameObject& b) { b.GetComponent<SphereCollider>()->SetRadius(2.f); }, 2.f},
                      ParkedChange{"NewScale", [](GameObject& b) { b.transform().SetLocalScale(Vector3(3.f)); }, 1.5f},
                      ParkedChange{"MovedCentre",
                                   [](GameObject& b) { b.GetComponent<SphereCollider>()->SetCenter({0.f, 1.f, 0.f}); },
                                   1.5f}),
    [](const ::testing::TestParamInfo<ParkedChange>& info) { return std::string(info.param.name); });

TEST(Physics, CollisionWithTaggedWallReachesBodyAndColliderObjects) {
    HeadlessWorld hw;
    Ground(hw);
    GameObject& wall = hw.Create("wall");
    wall.SetTag("StaticObstacle");
    wall.transform().SetPosition({0.f, 1.f, 5.f});
    wall.AddComponent<BoxCollider>().SetSize({10.f, 2.f, 1.f});
    GameObject& car = hw.Create("car");
    car.transform().SetPosition({0.f, 0.6f, 0.f});
    // The body is on the car while the only collider is on its child, so one collision has to be
    // reported to two different objects.
    auto& rb = car.AddComponent<Rigidbody>();
    rb.SetMass(100.f);
    auto& carRec = car.AddComponent<Recorder>();
    GameObject& hull = hw.Create("hull", &car.transform());
    hull.AddComponent<BoxCollider>().SetSize({1.f, 1.f, 2.f});
    auto& hullRec = hull.AddComponent<Recorder>();
    hw.StepSeconds(0.3);
    // The push comes after the car has had time to land, because lastCollisionTag keeps only the
    // latest enter and a later landing would replace the wall.
    rb.SetVelocity({0.f, 0.f, 8.f});
    hw.StepSeconds(1.0);
    // Unhindered, 8 m/s for a second would carry the car to about z = 8. The wall's near face is
    // at 4.5 and the hull reaches 1 ahead of the centre, so it should stop near 3.5.
    EXPECT_LT(car.transform().position().z, 4.f) << "the wall stops the car";
    EXPECT_EQ(carRec.lastCollisionTag, "StaticObstacle");
    EXPECT_EQ(hullRec.lastCollisionTag, "StaticObstacle");
    // The wall lies towards +z, so a normal pointing at the car is -z. A ground contact would give
    // +y, so this also shows that the last enter was the wall's.
    EXPECT_LT(carRec.lastNormal.z, -0.9f);
}

TEST(Physics, QueriesHonourMasksAndIgnore) {
    HeadlessWorld hw;
    int carLayer = LayerMask::NameToLayer("Car");
    int hitLayer = LayerMask::NameToLayer("UnderAttack");
    // An unknown layer name gives -1, and both numbers are used as shift counts below, so the test
    // stops here rather than shift by a negative amount.
    ASSERT_GE(carLayer, 0);
    ASSERT_GE(hitLayer, 0);
    auto makeCar = [&](const char* name, float x) -> Rigidbody& {
        GameObject& car = hw.Create(name);
        car.SetLayer(carLayer);
        car.transform().SetPosition({x, 0.f, 0.f});
        car.AddComponent<BoxCollider>().SetSize({2.f, 1.f, 2.f});
        auto& rb = car.AddComponent<Rigidbody>();
        // There is no ground in this scene, and the distances below need the cars to stay at y =
        // 0.
        rb.SetUseGravity(false);
        GameObject& trig = hw.Create(std::string(name) + "_hit", &car.transform());
        trig.SetLayer(hitLayer);
        auto& t = trig.AddComponent<BoxCollider>();
        // The trigger stands out 0.2 beyond the hull on each side, so a ray from the left meets
        // a_hit at x = -1.2 before the hull of a at x = -1.
        t.SetSize({2.4f, 1.4f, 2.4f});
        t.SetTrigger(true);
        return rb;
    };
    Rigidbody& a = makeCar("a", 0.f);
    makeCar("b", 10.f);
    makeCar("c", 20.f);
    hw.StepFrame();

    struct RayCase {
        const char* what;
        int mask;
        bool ignoreA;
        QueryTriggerInteraction triggers;
        const char* expected;  // name of the object hit, "" for none
    };
    const RayCase rays[] = {
        {"own body blocks without ignore", ~0, false, QueryTriggerInteraction::Collide, "a_hit"},
        {"ignore skips the caster", ~0, true, QueryTriggerInteraction::Collide, "b_hit"},
        {"car layer only", 1 << carLayer, true, QueryTriggerInteraction::Collide, "b"},
        {"triggers ignored", ~0, true, QueryTriggerInteraction::Ignore, "b"},
        {"no matching layer", 1 << LayerMask::NameToLayer("Pickup"), true, QueryTriggerInteraction::Collide, ""},
    };
    for (const RayCase& rc : rays) {
        RaycastHit hit;
        // From outside a's trigger on the left, so only the ignore argument can skip a.
        bool any = Physics::Raycast({-5.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, 100.f, rc.mask, &hit,
                                    rc.ignoreA ? QueryIgnore(&a) : QueryIgnore(), rc.triggers);
        // An empty expected name means that the ray should hit nothing.
        EXPECT_EQ(any, rc.expected[0] != 0) << rc.what;
        if (any) {
            EXPECT_EQ(hit.gameObject()->name(), rc.expected) << rc.what;
        }
    }
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, 100.f, 1 << carLayer, &hit, &a));
    // The ray starts inside a, which is ignored, and meets the hull of b at 10 - 1 = 9. The
    // trigger of b begins at 8.8 but is on the other layer, so the mask keeps it out.
    EXPECT_NEAR(hit.distance, 9.f, 0.05f);
    EXPECT_NEAR(hit.normal.x, -1.f, 1e-3f);
    EXPECT_EQ(hit.rigidbody(), hit.collider->attachedRigidbody());
    EXPECT_FALSE(Physics::Raycast({0.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, 8.f, 1 << carLayer, &hit, &a)) << "max distance";

    auto names = [](const std::vector<Collider*>& cs) {
        std::string s;
        // A space follows each name, the last one too, which is why the expected strings end with
        // one. The comparison also fixes the order of the results.
        for (Collider* c : cs) s += c->gameObject().name() + " ";
        return s;
    };
    EXPECT_EQ(names(Physics::OverlapSphere({5.f, 0.f, 0.f}, 30.f, 1 << hitLayer)), "a_hit b_hit c_hit ");
    EXPECT_EQ(names(Physics::OverlapSphere({5.f, 0.f, 0.f}, 30.f, 1 << hitLayer, &a)), "b_hit c_hit ");
    // A radius of 5 takes in both colliders of a, while the nearest part of b only begins at x =
    // 8.8.
    EXPECT_EQ(names(Physics::OverlapSphere({0.f, 0.f, 0.f}, 5.f, LayerMask::GetMask({"Car", "UnderAttack"}))), "a a_hit ");
    EXPECT_EQ(names(Physics::OverlapSphere({10.f, 5.f, 0.f}, 1.f)), "") << "nothing there";
}

TEST(Physics, BadSizesAreReportedAndLeftOut) {
    HeadlessWorld hw;
    // Created before the colliders, so errors are caught whether they are raised when a value is
    // set or later during a step.
    Debug::Capture cap;
    GameObject& flat = hw.Create("flat");
    flat.AddComponent<BoxCollider>().SetSize({1.f, 0.f, 1.f});
    GameObject& ball = hw.Create("ball");
    ball.AddComponent<SphereCollider>().SetRadius(-1.f);
    GameObject& pill = hw.Create("pill");
    pill.AddComponent<CapsuleCollider>().SetHeight(0.f);
    GameObject& mesh = hw.Create("mesh");
    // Two vertices allow only the indices 0 and 1, so the 2 in this triangle is the one reported.
    mesh.AddComponent<MeshCollider>().SetMesh({{0, 0, 0}, {1, 0, 0}}, {0, 1, 2});
    GameObject& noBody = hw.Create("lonelyWheel");
    noBody.AddComponent<WheelCollider>();
    hw.StepFrames(3);
    EXPECT_TRUE(cap.Contains("'flat': size must be positive", LogLevel::Error));
    EXPECT_TRUE(cap.Contains("'ball': radius must be positive", LogLevel::Error));
    EXPECT_TRUE(cap.Contains("'pill': radius and height must be positive", LogLevel::Error));
    EXPECT_TRUE(cap.Contains("'mesh': index 2 is outside", LogLevel::Error));
    EXPECT_TRUE(cap.Contains("'lonelyWheel' has no Rigidbody", LogLevel::Error));
    EXPECT_EQ(cap.Count("lonelyWheel"), 1u) << "said once, not every step";
    // All the objects stand at the origin, well inside this sphere, so an empty result shows that
    // none of the rejected shapes got into the physics.
    EXPECT_TRUE(Physics::OverlapSphere({0.f, 0.f, 0.f}, 3.f).empty());
}

TEST(Physics, LayerMatrixFromDataStopsIgnoredPairs) {
    HeadlessWorld hw;
    int bullet = LayerMask::NameToLayer("Bullet");
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(bullet, bullet));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(bullet, LayerMask::NameToLayer("UnderAttack")));
    // A mask is one bit per layer, joined with or; Default is layer 0 and so gives bit 0.
    EXPECT_EQ(LayerMask::GetMask({"Default", "Ground"}), (1 << 0) | (1 << LayerMask::NameToLayer("Ground")));
    EXPECT_EQ(LayerMask::NameToLayer("NoSuchLayer"), -1);

    GameObject& a = hw.Create("a");
    a.SetLayer(bullet);
    a.AddComponent<SphereCollider>().SetTrigger(true);
    a.AddComponent<Rigidbody>().SetKinematic(true);
    auto& rec = a.AddComponent<Recorder>();
    GameObject& b = hw.Create("b");
    b.SetLayer(bullet);
    b.AddComponent<SphereCollider>().SetTrigger(true);
    b.AddComponent<Rigidbody>().SetKinematic(true);
    // Both triggers sit at the origin with kinematic bodies, a pairing that would otherwise bring
    // an enter. Only the rule that bullets ignore bullets keeps the count at zero.
    hw.StepFrames(3);
    EXPECT_EQ(rec.triggerEnter, 0);
}

}  // namespace
}  // namespace td
