// A Bullet pose from a place and a turn (yaw, then pitch), for the physics shape tests.
#pragma once

#include <btBulletCollisionCommon.h>

namespace td::testing {

inline btTransform Pose(const btVector3& at, btScalar yaw, btScalar pitch) {
    btTransform t;
    t.setIdentity();
    t.setOrigin(at);
    t.setRotation(btQuaternion(yaw, pitch, 0.f));
    return t;
}

}  // namespace td::testing
