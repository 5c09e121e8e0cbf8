// Exact ray tests against the shapes the game is made of (boxes, spheres, bodies compounded of
// them), in place of Bullet's iterative convex cast, which spends most of a ray's time refining a
// point it could have solved for. Other shapes go to Bullet's own ray test (RayTestObject).
#pragma once

#include <btBulletCollisionCommon.h>

namespace td {

// Where the segment from -> to first enters the shape, as a fraction of the segment, with the
// surface normal there (world space). A segment that starts inside or on the shape does not hit it.
struct RayEntry {
    btScalar fraction = 1.f;
    btVector3 normal{0.f, 0.f, 0.f};
};
bool RayEntersBox(const btVector3& from, const btVector3& to, const btTransform& pose, const btVector3& halfExtents,
                  RayEntry& entry);
bool RayEntersSphere(const btVector3& from, const btVector3& to, const btVector3& center, btScalar radius,
                     RayEntry& entry);

// The ray test of one world object, reported to `result` as Bullet's rayTestSingle reports it
// (compound children by child index, only hits nearer than the closest so far).
void RayTestExact(const btTransform& from, const btTransform& to, btCollisionObject* object,
                  btCollisionWorld::RayResultCallback& result);

}  // namespace td
