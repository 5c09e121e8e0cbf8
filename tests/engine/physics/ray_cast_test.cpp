// Our ray against one object gives Bullet's own answer to the last bit.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "engine/physics/ray_cast.h"

namespace td {
namespace {

// Casts random rays at single shapes twice, once through RayTestObject and once through Bullet's
// rayTestSingle, and requires identical results. Each cast reports to its own Probe, which keeps
// the closest hit as Bullet's callback does and also notes which child was struck. Shapes, pose
// and rays are the same for both, so a difference can come only from the ray code.
struct Probe final : btCollisionWorld::ClosestRayResultCallback {
    // Starts at -2, meaning nothing reported. A hit without shape details gives -1, so the two
    // cases stay apart, and a compound gives the index of its child.
    int child = -2;
    Probe(const btVector3& a, const btVector3& b) : ClosestRayResultCallback(a, b) {}
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool inWorld) override {
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, inWorld);
    }
};

TEST(RayCast, EveryRayGivesBulletsOwnHit) {
    btBoxShape box(btVector3(2.f, 0.5f, 1.f));
    box.setMargin(0.04f);
    btSphereShape sphere(1.3f);
    btCapsuleShape capsule(0.5f, 2.f);
    // Compounds with and without their children tree, one child or several (overlapping).
    btCompoundShape compound(true, 0), flat(false, 0), pair(true, 0);
    btTransform child;
    child.setIdentity();
    child.setOrigin({0.f, 0.3f, 0.f});
    compound.addChildShape(child, &box);
    flat.addChildShape(child, &box);
    pair.addChildShape(child, &box);
    child.setOrigin({0.5f, 1.f, -0.5f});
    // The three numbers are yaw, pitch and roll in radians, so this child is turned by about 17
    // degrees.
    child.setRotation(btQuaternion(0.3f, 0.f, 0.f));
    pair.addChildShape(child, &sphere);
    btCollisionShape* shapes[] = {&box, &sphere, &capsule, &compound, &flat, &pair};
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-6.f, 6.f);
    int hits = 0, rays = 0;
    for (btCollisionShape* shape : shapes) {
        btCollisionObject o;
        o.setCollisionShape(shape);
        btTransform pose;
        pose.setIdentity();
        pose.setOrigin({1.f, 0.5f, -2.f});
        pose.setRotation(btQuaternion(0.6f, 0.2f, 0.f));
        o.setWorldTransform(pose);
        for (int i = 0; i < 3000; ++i, ++rays) {
            const btVector3 a(u(rng), u(rng), u(rng));
            // Aims within 2.4 of the shape's origin on each axis, so many rays hit while others
            // pass close by.
            const btVector3 aim = pose.getOrigin() + btVector3(u(rng), u(rng), u(rng)) * 0.4f;
            // Carries the ray past the aim point, to between 1 and 2.8 times the distance, so it
            // does not end just short of the surface.
            const btVector3 b = a + (aim - a) * (1.f + std::fabs(u(rng)) * 0.3f);
            btTransform from, to;
            from.setIdentity();
            from.setOrigin(a);
            to.setIdentity();
            to.setOrigin(b);
            Probe ours(a, b), bullet(a, b);
            // Some rays already have a nearer hit than this object could give.
            if (i % 4 == 0) ours.m_closestHitFraction = bullet.m_closestHitFraction = 0.3f;
            // Both probes begin with the same fraction. At 0.3, a surface met halfway along the
            // ray must be refused by both.
            RayTestObject(from, to, &o, ours);
            btCollisionWorld::rayTestSingle(from, to, &o, shape, pose, bullet);
            ASSERT_EQ(ours.hasHit(), bullet.hasHit()) << "shape " << shape->getName() << ", ray " << i;
            ASSERT_EQ(ours.m_closestHitFraction, bullet.m_closestHitFraction) << "ray " << i;
            for (int k = 0; k < 3 && ours.hasHit(); ++k) {
                ASSERT_EQ(ours.m_hitNormalWorld[k], bullet.m_hitNormalWorld[k]) << "shape " << shape->getName() << ", ray " << i;
                ASSERT_EQ(ours.m_hitPointWorld[k], bullet.m_hitPointWorld[k]) << "ray " << i;
            }
            hits += ours.hasHit();
            if (ours.hasHit()) {
                ASSERT_EQ(ours.child, bullet.child) << "ray " << i;
            }
        }
    }
    // Six shapes with 3000 rays each make 18000, so more than 3600 must hit for the comparison to
    // carry weight.
    EXPECT_GT(hits, rays / 5);
}

}  // namespace
}  // namespace td
