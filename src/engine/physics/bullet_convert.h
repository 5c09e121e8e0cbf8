// Conversions between our maths types and Bullet's (internal to the physics folder).
#pragma once

#include <btBulletDynamicsCommon.h>

#include "engine/core/math.h"

namespace td {

inline btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }
inline btTransform MakeBt(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(q), ToBt(p)); }

// How a Bullet collision object maps back to us.
enum : int { kUserCollider = 1, kUserBody = 2 };

}  // namespace td
