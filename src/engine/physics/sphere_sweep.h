// A sphere moving along a segment against the shapes the game is made of (boxes, spheres), solved
// exactly: where along the way it first touches. Moving triggers that the physics sweeps itself
// (bullets) find what they meet with these instead of riding in Bullet's broadphase.
#pragma once

#include <btBulletCollisionCommon.h>

namespace td {

// True when a sphere of `radius` whose centre moves from `from` to `to` touches the shape at some
// point of the way (touching counts); `fraction` is then the first such point as a fraction of
// the way, 0 when it touches at the start already.
bool SphereSweepTouchesBox(const btVector3& from, const btVector3& to, btScalar radius, const btTransform& pose,
                           const btVector3& halfExtents, btScalar& fraction);
bool SphereSweepTouchesSphere(const btVector3& from, const btVector3& to, btScalar radius, const btVector3& center,
                              btScalar otherRadius, btScalar& fraction);
// Either of the above for a box or sphere shape at `pose`; false for any other shape, with
// `solvable` cleared so the caller can hand it to Bullet.
bool SphereSweepTouches(const btVector3& from, const btVector3& to, btScalar radius, const btCollisionShape& shape,
                        const btTransform& pose, btScalar& fraction, bool& solvable);

}  // namespace td
