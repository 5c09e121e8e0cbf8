// A ray against one world object, as Bullet's own world ray test does it, with the ray's point
// found without the general sphere support Bullet spends a good share of a ray's time in.
#pragma once

#include <btBulletCollisionCommon.h>

namespace td {

// Same results as btCollisionWorld::rayTestSingle to the last bit.
void RayTestObject(const btTransform& from, const btTransform& to, btCollisionObject* object,
                   btCollisionWorld::RayResultCallback& result);

}  // namespace td
