// Exact ray tests against boxes, spheres and compounds of them, held against Bullet's own
// iterative ray test on the same objects.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "engine/physics/ray_shapes.h"
#include "support/bt_pose.h"

namespace td {
namespace {

struct Fixture {
    std::unique_ptr<btCollisionShape> child;
    std::unique_ptr<btCollisionShape> shape;
    btCollisionObject object;
};

using testing::Pose;

struct Hit {
    bool hit = false;
    btScalar fraction = 1.f;
    btVector3 normal{0, 0, 0};
    int child = -1;
};

struct Recorder final : btCollisionWorld::ClosestRayResultCallback {
    int child = -1;
    Recorder(const btVector3& a, const btVector3& b) : ClosestRayResultCallback(a, b) {}
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool inWorld) override {
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, inWorld);
    }
};

Hit Cast(const btCollisionObject& o, const btVector3& a, const btVector3& b, bool ours) {
    btTransform from, to;
    from.setIdentity();
    from.setOrigin(a);
    to.setIdentity();
    to.setOrigin(b);
    Recorder r(a, b);
    if (ours) RayTestExact(from, to, const_cast<btCollisionObject*>(&o), r);
    else
        btCollisionWorld::rayTestSingle(from, to, const_cast<btCollisionObject*>(&o), o.getCollisionShape(),
                                        o.getWorldTransform(), r);
    Hit h;
    h.hit = r.hasHit();
    h.fraction = r.m_closestHitFraction;
    h.normal = r.m_hitNormalWorld.normalized();
    h.child = r.child;
    return h;
}

struct ShapeCase {
    const char* name;
    int kind;  // 0 box, 1 sphere, 2 compound of two boxes
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class RayShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(RayShapes, HitWhereBulletHitsToWithinItsTolerance) {
    Fixture f;
    const btTransform pose = Pose({1.f, 0.5f, -2.f}, 0.6f, 0.2f);
    switch (GetParam().kind) {
        case 0: {
            auto box = std::make_unique<btBoxShape>(btVector3(2.f, 0.5f, 1.f));
            box->setMargin(0.04f);
            f.shape = std::move(box);
            break;
        }
        case 1: f.shape = std::make_unique<btSphereShape>(1.3f); break;
        default: {
            auto compound = std::make_unique<btCompoundShape>(true, 0);
            f.child = std::make_unique<btBoxShape>(btVector3(0.9f, 0.4f, 2.f));
            compound->addChildShape(Pose({0.f, 0.2f, 0.f}, 0.f, 0.f), f.child.get());
            compound->addChildShape(Pose({0.f, 1.f, -0.5f}, 0.3f, 0.f), f.child.get());
            f.shape = std::move(compound);
        }
    }
    f.object.setCollisionShape(f.shape.get());
    f.object.setWorldTransform(pose);

    // How far a point is from the shape (0 inside), and the shape grown by a margin.
    auto toBox = [](const btVector3& p, const btTransform& t, const btVector3& half) {
        const btVector3 q = (p - t.getOrigin()) * t.getBasis();
        btVector3 out(std::max(std::fabs(q.x()) - half.x(), 0.f), std::max(std::fabs(q.y()) - half.y(), 0.f),
                      std::max(std::fabs(q.z()) - half.z(), 0.f));
        return out.length();
    };
    auto toChild = [&](const btVector3& p, int i) {
        auto* c = static_cast<btCompoundShape*>(f.shape.get());
        return toBox(p, pose * c->getChildTransform(i), static_cast<btBoxShape*>(f.child.get())->getHalfExtentsWithMargin());
    };
    auto distance = [&](const btVector3& p) {
        switch (GetParam().kind) {
            case 0: return toBox(p, pose, static_cast<btBoxShape*>(f.shape.get())->getHalfExtentsWithMargin());
            case 1: return std::max((p - pose.getOrigin()).length() - 1.3f, 0.f);
            default: return std::min(toChild(p, 0), toChild(p, 1));
        }
    };
    // Bullet stops refining once within 1 cm of the surface, so it may hit a little early, and
    // a ray passing within 1 cm of an edge may count for it and not for us.
    constexpr btScalar kBulletTolerance = 0.011f;

    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-6.f, 6.f);
    int hits = 0, agree = 0, bulletFar = 0;
    const int rays = 4000;
    for (int i = 0; i < rays; ++i) {
        const btVector3 a(u(rng), u(rng), u(rng));
        // Most rays aim near the shape, so hits, misses and grazes all come up.
        const btVector3 aim = pose.getOrigin() + btVector3(u(rng), u(rng), u(rng)) * 0.4f;
        const btVector3 b = a + (aim - a) * (1.f + std::fabs(u(rng)) * 0.3f);
        const Hit ours = Cast(f.object, a, b, true);
        const Hit bullet = Cast(f.object, a, b, false);
        const std::string what = std::string(GetParam().name) + " ray " + std::to_string(i);
        // Our own answer, checked by walking the segment: outside until the hit, on the surface there.
        const btScalar until = ours.hit ? ours.fraction : 1.f;
        if (distance(a) > 0.f) {
            for (int k = 0; k < 256; ++k)
                ASSERT_GT(distance(a + (b - a) * (until * btScalar(k) / 256.f)), 0.f) << what << ": passes through";
        }
        if (ours.hit) {
            ++hits;
            EXPECT_LT(distance(a + (b - a) * ours.fraction), 1e-3f) << what << ": our hit lies on the surface";
            EXPECT_LT(ours.normal.dot(b - a), 0.f) << what << ": the normal faces the ray";
            // (Bullet sees nothing from closer than its tolerance.)
            if (distance(a) > kBulletTolerance) {
                EXPECT_TRUE(bullet.hit) << what << ": Bullet sees whatever we see";
            }
            if (bullet.hit) {
                EXPECT_GE(ours.fraction, bullet.fraction - 1e-5f) << what << ": Bullet is never later";
            }
            if (GetParam().kind == 2) {
                EXPECT_LT(toChild(a + (b - a) * ours.fraction, ours.child), 1e-3f) << what << ": the child named is the one hit";
            }
        }
        // Bullet stops refining once within 1 cm of the surface; now and then near an edge it
        // stops far out, or calls a ray passing by a hit.
        const bool near = bullet.hit && distance(a + (b - a) * bullet.fraction) < kBulletTolerance;
        bulletFar += bullet.hit && !near;
        agree += ours.hit == bullet.hit && (!ours.hit || near);
    }
    EXPECT_GT(hits, rays / 5) << GetParam().name;
    EXPECT_GT(agree, rays * 97 / 100) << GetParam().name << " (Bullet hit far from the shape " << bulletFar << " times)";
}

INSTANTIATE_TEST_SUITE_P(Shapes, RayShapes,
                         ::testing::Values(ShapeCase{"Box", 0}, ShapeCase{"Sphere", 1}, ShapeCase{"CompoundOfBoxes", 2}),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

struct EdgeCase {
    const char* name;
    btVector3 from, to;
    bool hit;
    btScalar fraction;
};

TEST(RayShapes, EdgeCasesOfAUnitBox) {
    btBoxShape box(btVector3(1.f, 1.f, 1.f));
    btCollisionObject o;
    o.setCollisionShape(&box);
    o.setWorldTransform(Pose({0, 0, 0}, 0, 0));
    const EdgeCase cases[] = {
        {"straight down", {0, 3, 0}, {0, -3, 0}, true, 2.f / 6.f},
        {"starts inside", {0, 0, 0}, {0, 5, 0}, false, 1.f},
        {"starts on the face", {0, 1, 0}, {0, -3, 0}, false, 1.f},
        {"ends on the face (as in Bullet, not counted)", {0, 3, 0}, {0, 1, 0}, false, 1.f},
        {"stops short", {0, 3, 0}, {0, 1.5f, 0}, false, 1.f},
        {"parallel beside it", {-3, 1.5f, 0}, {3, 1.5f, 0}, false, 1.f},
        {"points away", {0, 3, 0}, {0, 6, 0}, false, 1.f},
    };
    for (const EdgeCase& c : cases) {
        const Hit h = Cast(o, c.from, c.to, true);
        EXPECT_EQ(h.hit, c.hit) << c.name;
        if (h.hit && c.hit) {
            EXPECT_NEAR(h.fraction, c.fraction, 1e-5f) << c.name;
        }
    }
}

}  // namespace
}  // namespace td
