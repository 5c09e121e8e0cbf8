// The queries' own index against Bullet's broadphase: the same boxes crossed, the same hits.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/query_index.h"
#include "support/headless_world.h"

namespace td {
namespace {

using testing::HeadlessWorld;

// Checks the query index by putting the same question to Bullet and demanding the same answer.
// Chosen and random boxes go through Crosses and CrossesFour, with btRayAabb2 as the reference for
// the single test, which in turn is the reference for the four-wide one. Scene then builds a
// seeded random world, and its Compare repeats each query with the broadphase walk off and on.
// That switch is state on the world's PhysicsSystem, so Compare turns it off again after each
// pair. The last test checks known positions instead of agreement.
bool BulletCrosses(const QueryIndex::Ray& r, const btDbvtVolume& v) {
    const btVector3 bounds[2] = {v.Mins(), v.Maxs()};
    btScalar tmin = 1.f;
    unsigned signs[3] = {r.signs[0], r.signs[1], r.signs[2]};
    return btRayAabb2(r.from, r.inverse, signs, bounds, tmin, 0.f, r.length);
}

// The four-wide test must give every lane, and only the lanes in use, the answer Crosses gives.
void ExpectFourWideAgrees(const QueryIndex::Ray& r, const btDbvtVolume (&boxes)[4], const char* what, int index) {
    QueryIndex::Quad q{};
    for (int k = 0; k < 4; ++k)
        for (int a = 0; a < 3; ++a) {
            // Quad is ordered by axis first and then by lane, so the four boxes' values for one
            // axis lie side by side.
            q.lo[a][k] = boxes[k].Mins()[a];
            q.hi[a][k] = boxes[k].Maxs()[a];
        }
    // Bit k is the single test's answer for box k. The boxes after the first count lanes are
    // masked away below.
    unsigned want = 0;
    for (int k = 0; k < 4; ++k) want |= unsigned(QueryIndex::Crosses(r, boxes[k])) << k;
    // With count 2 the mask is 3, so a full answer of binary 1010 must come back as 0010 even
    // though lane 3 holds a box that is crossed. A failed ASSERT leaves this helper only, and the
    // calling loop goes on.
    for (int count = 1; count <= 4; ++count)
        ASSERT_EQ(QueryIndex::CrossesFour(r, q, count), want & ((1u << count) - 1u)) << what << " " << index << ", " << count << " lanes";
}

struct BoxCase {
    const char* name;
    btVector3 from, to, lo, hi;
};

TEST(QueryIndex, RayBoxTestAnswersAsBulletsDoes) {
    const btVector3 lo(0, 0, 0), hi(1, 1, 1);
    // The rows carry no expected answer, because touching and grazing rays have no obvious one.
    // What counts is that both sides decide them alike.
    const BoxCase cases[] = {
        {"straight through", {-1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}, lo, hi},
        {"stops short", {-1, 0.5f, 0.5f}, {-0.01f, 0.5f, 0.5f}, lo, hi},
        {"ends on the face", {-1, 0.5f, 0.5f}, {0, 0.5f, 0.5f}, lo, hi},
        {"starts inside", {0.5f, 0.5f, 0.5f}, {0.5f, 3, 0.5f}, lo, hi},
        {"along a face", {-1, 1, 0.5f}, {2, 1, 0.5f}, lo, hi},
        {"along an edge", {-1, 1, 1}, {2, 1, 1}, lo, hi},
        {"beside it", {-1, 1.01f, 0.5f}, {2, 1.01f, 0.5f}, lo, hi},
        {"points away", {-1, 0.5f, 0.5f}, {-3, 0.5f, 0.5f}, lo, hi},
        {"straight down onto it", {0.5f, 2, 0.5f}, {0.5f, -1, 0.5f}, lo, hi},
        {"diagonal past a corner", {-1, -1, 0.5f}, {0.99f, 3, 0.5f}, lo, hi},
        {"flat box, grazing", {-1, 0, 0}, {1, 0, 0}, {0, 0, -1}, {1, 0, 1}},
    };
    for (const BoxCase& c : cases) {
        const QueryIndex::Ray ray(c.from, c.to);
        const btDbvtVolume v = btDbvtVolume::FromMM(c.lo, c.hi);
        EXPECT_EQ(QueryIndex::Crosses(ray, v), BulletCrosses(ray, v)) << c.name;
        // These two neighbours make the lanes differ. For the row "straight through", apart is
        // missed while v and shifted are crossed, so the full answer is binary 1110 and a mix-up
        // of the first lane shows.
        const btDbvtVolume shifted = btDbvtVolume::FromMM(c.lo + btVector3(0.5f, 0, 0), c.hi + btVector3(0.5f, 0, 0));
        const btDbvtVolume apart = btDbvtVolume::FromMM(c.lo + btVector3(0, 3, 0), c.hi + btVector3(0, 3, 0));
        ExpectFourWideAgrees(ray, {apart, v, shifted, v}, c.name, 0);
    }
    // And a crowd of arbitrary ones, on a coarse lattice so touching and flush cases come up.
    std::mt19937 rng(7);
    // Gives -2 to 2 in quarters, values that a float holds exactly, so coordinates that look equal
    // are equal.
    std::uniform_int_distribution<int> coord(-8, 8);
    auto point = [&] { return btVector3(coord(rng) * 0.25f, coord(rng) * 0.25f, coord(rng) * 0.25f); };
    int crossed = 0;
    // This box and the last three, in the four-wide test's lanes.
    const btDbvtVolume unit = btDbvtVolume::FromMM(lo, hi);
    btDbvtVolume recent[4] = {unit, unit, unit, unit};
    for (int i = 0; i < 20000; ++i) {
        const btVector3 a = point(), b = point(), p = point(), q = point();
        // A ray of no length has no direction to test.
        if (a == b) continue;
        const QueryIndex::Ray ray(a, b);
        btVector3 lo = p, hi = q;
        // Sorts the two random corners axis by axis: p.x 1 and q.x -0.5 become lo.x -0.5 and hi.x
        // 1. Where the corners share a coordinate the box is flat, which is wanted here.
        lo.setMin(q);
        hi.setMax(p);
        const btDbvtVolume v = btDbvtVolume::FromMM(lo, hi);
        const bool ours = QueryIndex::Crosses(ray, v);
        // The slot moves with i, so the newest box is tried in each of the four lanes over the
        // rounds. The unit boxes fill the lanes until real ones arrive.
        recent[i % 4] = v;
        ExpectFourWideAgrees(ray, recent, "crowd ray", i);
        ASSERT_EQ(ours, BulletCrosses(ray, v)) << "ray " << a.x() << "," << a.y() << "," << a.z() << " -> " << b.x()
                                               << "," << b.y() << "," << b.z();
        crossed += ours;
    }
    // Two tests that answered no to everything would agree as well, so the number of crossings is
    // checked too.
    EXPECT_GT(crossed, 1000) << "the crowd should cross boxes often enough to mean something";
}

// An arena-like world: a wide floor, scattered static blocks, moving bodies carrying triggers,
// loose triggers on several layers. Every query is asked twice, through the index and through
// Bullet's broadphase, and must come back the same to the last bit.
struct Scene {
    HeadlessWorld hw;
    // A fixed seed makes the scene and its queries repeat from run to run, so a failing ray number
    // can be found again.
    std::mt19937 rng{11};
    std::vector<GameObject*> blocks, cars, loose;
    int layers[4];

    // All draws share one generator, so a draw added or removed anywhere changes the later
    // positions and queries, and with them the hit counts the test expects.
    float U(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }

    Scene() {
        layers[0] = LayerMask::NameToLayer("StaticObstacle");
        layers[1] = LayerMask::NameToLayer("Car");
        layers[2] = LayerMask::NameToLayer("UnderAttack");
        layers[3] = LayerMask::NameToLayer("Pickup");
        GameObject& floor = hw.Create("floor");
        floor.SetLayer(LayerMask::NameToLayer("Ground"));
        floor.transform().SetPosition({0.f, -0.5f, 0.f});
        // Covers -80 to 80 on x and z, the same range the rays start from, with its top at y 0.
        floor.AddComponent<BoxCollider>().SetSize({160.f, 1.f, 160.f});
        for (int i = 0; i < 40; ++i) {
            GameObject& b = hw.Create("block" + std::to_string(i));
            b.SetLayer(layers[0]);
            b.transform().SetPosition({U(-70, 70), U(0.5f, 2), U(-70, 70)});
            // A turned block is smaller than the upright box around it, so a ray can cross that
            // box and still miss the block.
            b.transform().SetEulerAngles({0.f, U(0, 90), 0.f});
            b.AddComponent<BoxCollider>().SetSize({U(0.5f, 12), U(1, 4), U(0.5f, 3)});
            blocks.push_back(&b);
        }
        for (int i = 0; i < 8; ++i) {
            GameObject& car = hw.Create("car" + std::to_string(i));
            car.SetLayer(layers[1]);
            car.transform().SetPosition({U(-40, 40), U(1, 3), U(-40, 40)});
            car.AddComponent<BoxCollider>().SetSize({1.8f, 0.8f, 4.f});
            auto& rb = car.AddComponent<Rigidbody>();
            rb.SetVelocity({U(-8, 8), 0.f, U(-8, 8)});
            // The trigger is a child of the moving car, so its box changes place whenever the body
            // does.
            GameObject& hit = hw.Create("car" + std::to_string(i) + "_hit", &car.transform());
            hit.SetLayer(layers[2]);
            auto& t = hit.AddComponent<BoxCollider>();
            t.SetSize({2.1f, 1.1f, 4.3f});
            t.SetTrigger(true);
            cars.push_back(&car);
        }
        for (int i = 0; i < 12; ++i) {
            GameObject& p = hw.Create("loose" + std::to_string(i));
            p.SetLayer(layers[3]);
            p.transform().SetPosition({U(-60, 60), 1.f, U(-60, 60)});
            auto& s = p.AddComponent<SphereCollider>();
            s.SetRadius(U(0.5f, 2));
            s.SetTrigger(true);
            loose.push_back(&p);
        }
    }

    // More masks than the index keeps trigger grids for, when asked.
    bool manyMasks = false;
    int Mask() {
        const int masks[] = {~0,
                             1 << layers[0],
                             (1 << layers[1]) | (1 << layers[0]),
                             1 << layers[3],
                             ~(1 << layers[2]),
                             1 << layers[2],
                             1 << layers[1],
                             (1 << layers[2]) | (1 << layers[3]),
                             ~(1 << layers[3])};
        // The upper bound is inclusive: normally the first five masks are drawn, and all nine once
        // manyMasks is set.
        return masks[std::uniform_int_distribution<int>(0, manyMasks ? 8 : 4)(rng)];
    }

    // Asks the same query both ways; returns how many rays hit something.
    int Compare(int rays, const char* when) {
        PhysicsSystem& ps = PhysicsSystem::Of(hw.world());
        int hits = 0;
        // The remainders by 4, 3, 2 and 5 mix the kinds of ray, and the pattern repeats after 60.
        // Ray 0 is straight down, short, leaves out triggers and ignores the first car.
        for (int i = 0; i < rays; ++i) {
            Vector3 from(U(-80, 80), U(0.1f, 3), U(-80, 80));
            Vector3 dir = i % 4 == 0 ? Vector3(0.f, -1.f, 0.f) : Vector3(U(-1, 1), U(-0.2f, 0.1f), U(-1, 1));
            const float length = i % 3 == 0 ? U(0.5f, 2) : U(3, 60);
            const int mask = Mask();
            const auto triggers = i % 2 ? QueryTriggerInteraction::Collide : QueryTriggerInteraction::Ignore;
            // Ray 10, for example, ignores car 10 % 8 = 2. Four rays in five ignore nothing.
            const Rigidbody* ignore = i % 5 == 0 ? cars[size_t(i) % cars.size()]->GetComponent<Rigidbody>() : nullptr;
            RaycastHit a, b;
            // Off asks through the index and on through Bullet's broadphase. Nothing steps between
            // the two, so both see the same world.
            ps.SetQueriesWalkBroadphase(false);
            const bool hitA = ps.Raycast(from, dir, length, mask, &a, QueryIgnore(ignore), triggers);
            ps.SetQueriesWalkBroadphase(true);
            const bool hitB = ps.Raycast(from, dir, length, mask, &b, QueryIgnore(ignore), triggers);
            ps.SetQueriesWalkBroadphase(false);
            EXPECT_EQ(hitA, hitB) << when << ", ray " << i;
            // The fields of a hit mean something only when both ways found one. A disagreement has
            // already been reported above.
            if (!hitA || !hitB) continue;
            ++hits;
            EXPECT_EQ(a.collider, b.collider) << when << ", ray " << i;
            // Compared without tolerance: the two ways may differ in how they find candidates, but
            // not in the arithmetic of the hit.
            EXPECT_EQ(a.distance, b.distance) << when << ", ray " << i;
            EXPECT_EQ(a.point, b.point) << when << ", ray " << i;
            EXPECT_EQ(a.normal, b.normal) << when << ", ray " << i;
        }
        for (int i = 0; i < rays / 10; ++i) {
            const Vector3 at(U(-70, 70), U(0, 2), U(-70, 70));
            const float radius = U(1, 15);
            const int mask = Mask();
            const auto triggers = i % 2 ? QueryTriggerInteraction::Collide : QueryTriggerInteraction::Ignore;
            std::vector<Collider*> a, b;
            ps.SetQueriesWalkBroadphase(false);
            ps.OverlapSphere(at, radius, mask, a, nullptr, triggers);
            ps.SetQueriesWalkBroadphase(true);
            ps.OverlapSphere(at, radius, mask, b, nullptr, triggers);
            ps.SetQueriesWalkBroadphase(false);
            // Comparing the vectors also compares their order, so both ways must list the
            // colliders alike. Overlaps are not part of the count returned.
            EXPECT_EQ(a, b) << when << ", overlap " << i;
        }
        return hits;
    }
};

TEST(QueryIndex, QueriesMeetWhatBulletsBroadphaseMeets) {
    Scene s;
    s.hw.StepFrame();
    // The lower bound on hits keeps the agreement from resting on rays that merely miss.
    EXPECT_GT(s.Compare(3000, "at rest"), 400);
    s.hw.StepFrames(40);  // cars fall, land and slide: their boxes move inside Bullet's step
    EXPECT_GT(s.Compare(2000, "moving"), 250);

    // Statics moved by a script, triggers changing layer, objects leaving and coming back.
    s.blocks[3]->transform().SetPosition({5.f, 1.f, 5.f});
    s.blocks[7]->SetActive(false);
    // Moves a trigger from the Pickup layer to StaticObstacle, so masks that took it must drop it
    // and others must begin to take it.
    s.loose[2]->SetLayer(s.layers[0]);
    // No step has run since the changes, so the index has to answer as Bullet's broadphase does in
    // this in-between state too.
    s.Compare(1000, "layer changed, before a step");
    s.cars[1]->SetActive(false);
    s.hw.StepFrames(3);
    s.Compare(1000, "after changes");
    s.blocks[7]->SetActive(true);
    s.cars[1]->SetActive(true);
    s.hw.StepFrames(3);
    s.Compare(1000, "after coming back");

    // Triggers leaving and joining between queries: a mask that never takes them keeps its
    // binned triggers, whose places in the list moved.
    s.loose[0]->SetActive(false);
    s.loose[5]->SetActive(false);
    // Asked without a step in between, so triggers that have just left must already be gone from
    // the index.
    s.Compare(1000, "triggers gone");
    s.loose[0]->SetActive(true);
    s.Compare(1000, "a trigger back, before a step");
    s.hw.StepFrames(2);
    s.Compare(1000, "a trigger back");
    s.manyMasks = true;
    // manyMasks stays on from here, so the last comparison draws from all nine masks as well.
    s.Compare(2000, "more masks than the index keeps grids for");
    s.loose[9]->SetLayer(s.layers[2]);
    s.loose[5]->SetActive(true);
    s.hw.StepFrames(2);
    s.Compare(2000, "many masks, after a layer change");
}

TEST(QueryIndex, AStaticBlockMovedByAScriptIsFoundWhereItNowStands) {
    HeadlessWorld hw;
    GameObject& block = hw.Create("block");
    block.AddComponent<BoxCollider>().SetSize({2.f, 2.f, 2.f});
    // A second static that stays where it is, so the moved block is not the only one in the world.
    GameObject& far = hw.Create("far");
    far.transform().SetPosition({100.f, 0.f, 100.f});
    far.AddComponent<BoxCollider>();
    hw.StepFrame();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0.f, 5.f, 0.f}, {0.f, -1.f, 0.f}, 10.f, ~0, &hit));
    block.transform().SetPosition({40.f, 0.f, -30.f});
    // The new transform is taken up by a step, so the queries come after one.
    hw.StepFrame();
    EXPECT_FALSE(Physics::Raycast({0.f, 5.f, 0.f}, {0.f, -1.f, 0.f}, 10.f, ~0, &hit)) << "not where it was";
    ASSERT_TRUE(Physics::Raycast({40.f, 5.f, -30.f}, {0.f, -1.f, 0.f}, 10.f, ~0, &hit));
    EXPECT_EQ(hit.gameObject(), &block);
    // The block's top is at y 1 and the ray starts at 5, which leaves 4.
    EXPECT_NEAR(hit.distance, 4.f, 0.02f);
}

}  // namespace
}  // namespace td
