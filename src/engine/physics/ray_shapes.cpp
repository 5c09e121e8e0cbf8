/*
 * Solves ray hits on boxes and spheres in closed form, for single shapes and for compounds made
 * only of them. RayTestExact picks the route: Solvable admits a shape, Solve computes where the
 * segment enters it, and Report passes the hit on if it beats the closest so far. Objects with any
 * other shape go whole to RayTestObject. Only the origins of the two ray transforms matter to the
 * closed forms; their rotation reaches only the fallback.
 */
#include "engine/physics/ray_shapes.h"

#include "engine/physics/ray_cast.h"

#include <cmath>

namespace td {

// Clips the segment against three pairs of planes: it is inside the box between the latest entry
// and the earliest exit. From x = -5 to x = 5 against a half extent of 1, x gives t0 = 0.4 and t1
// = 0.6, so the hit is at 0.4 with normal -x.
bool RayEntersBox(const btVector3& from, const btVector3& to, const btTransform& pose, const btVector3& half,
                  RayEntry& entry) {
    // In the box's own frame the faces are the planes +-half on each axis.
    const btMatrix3x3& basis = pose.getBasis();
    const btVector3 p = (from - pose.getOrigin()) * basis;  // transposed: world to local
    const btVector3 d = (to - from) * basis;
    btScalar enter = -BT_LARGE_FLOAT, exit = BT_LARGE_FLOAT;
    int axis = -1;
    btScalar side = 0.f;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < btScalar(1e-12)) {
            if (p[i] < -half[i] || p[i] > half[i]) return false;  // parallel to and outside this slab
            continue;
        }
        const btScalar inv = btScalar(1) / d[i];
        btScalar t0 = (-half[i] - p[i]) * inv;
        btScalar t1 = (half[i] - p[i]) * inv;
        btScalar s = -1.f;  // entering through the -i face
        if (t0 > t1) {
            std::swap(t0, t1);
            s = 1.f;
        }
        // The strict test means that on an edge or corner, where two entries tie, the lower axis
        // supplies the normal.
        if (t0 > enter) {
            enter = t0;
            axis = i;
            side = s;
        }
        exit = std::min(exit, t1);
        if (enter > exit) return false;
    }
    // No axis is left when the segment has practically no length. An entry at or below 0 means it
    // starts in, on or past the box; above 1 it stops short.
    if (axis < 0 || !(enter > btScalar(0)) || enter > btScalar(1)) return false;
    entry.fraction = enter;
    entry.normal = basis.getColumn(axis) * side;
    return true;
}

// Solves |m + t*d|^2 = radius^2 for the smaller root, with b as half the usual linear term, so the
// factors 2 and 4 cancel. From x = -5 to x = 5 at a unit sphere on the origin: a = 100, b = -50, c
// = 24, disc = 100, t = (50 - 10) / 100 = 0.4.
bool RayEntersSphere(const btVector3& from, const btVector3& to, const btVector3& center, btScalar radius,
                     RayEntry& entry) {
    const btVector3 d = to - from;
    const btVector3 m = from - center;
    const btScalar a = d.length2();
    const btScalar c = m.length2() - radius * radius;
    if (!(a > btScalar(0)) || !(c > btScalar(0))) return false;  // no length, or starting inside
    const btScalar b = m.dot(d);
    if (b >= btScalar(0)) return false;  // heading away
    const btScalar disc = b * b - a * c;
    if (disc < btScalar(0)) return false;
    const btScalar t = (-b - std::sqrt(disc)) / a;
    if (!(t > btScalar(0)) || t > btScalar(1)) return false;
    entry.fraction = t;
    entry.normal = (m + d * t) / radius;
    return true;
}

namespace {

// Bullet's getHalfExtentsWithMargin, reading the margin once and without its three virtual calls
// (a box keeps its margin in its own field).
btVector3 HalfExtentsWithMargin(const btBoxShape& box) {
    // The stored extents have the margin already taken off, so adding it restores the full box:
    // 0.96 + 0.04 = 1.
    const btScalar m = box.getMarginNV();
    btVector3 half = box.getHalfExtentsWithoutMargin();
    half += btVector3(m, m, m);
    return half;
}

bool Solvable(const btCollisionShape* shape) {
    const int type = shape->getShapeType();
    return type == BOX_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE;
}

// A box or sphere at `pose`.
bool Solve(const btVector3& from, const btVector3& to, const btCollisionShape* shape, const btTransform& pose,
           RayEntry& entry) {
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE)
        return RayEntersBox(from, to, pose, HalfExtentsWithMargin(*static_cast<const btBoxShape*>(shape)), entry);
    // Everything that is not a box is cast to a sphere unchecked, so callers must ask Solvable
    // first.
    return RayEntersSphere(from, to, pose.getOrigin(), static_cast<const btSphereShape*>(shape)->getRadius(), entry);
}

void Report(const btCollisionObject* object, int child, const RayEntry& entry,
            btCollisionWorld::RayResultCallback& result) {
    if (!(entry.fraction < result.m_closestHitFraction)) return;
    btCollisionWorld::LocalShapeInfo info;
    info.m_shapePart = -1;
    info.m_triangleIndex = child;
    btCollisionWorld::LocalRayResult r(object, child >= 0 ? &info : nullptr, entry.normal, entry.fraction);
    result.addSingleResult(r, true);
}

}  // namespace

void RayTestExact(const btTransform& fromT, const btTransform& toT, btCollisionObject* object,
                  btCollisionWorld::RayResultCallback& result) {
    const btCollisionShape* shape = object->getCollisionShape();
    const btTransform& pose = object->getWorldTransform();
    const btVector3& from = fromT.getOrigin();
    const btVector3& to = toT.getOrigin();
    RayEntry entry;
    if (Solvable(shape)) {
        if (Solve(from, to, shape, pose, entry)) Report(object, -1, entry, result);
        return;
    }
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        bool solvable = true;
        // One child that cannot be solved sends the whole compound to the fallback, so no child is
        // tested by both routes. An empty compound counts as solvable and reports nothing.
        for (int i = 0; i < compound->getNumChildShapes(); ++i) solvable = solvable && Solvable(compound->getChildShape(i));
        if (solvable) {
            for (int i = 0; i < compound->getNumChildShapes(); ++i)
                if (Solve(from, to, compound->getChildShape(i), pose * compound->getChildTransform(i), entry))
                    Report(object, i, entry, result);
            return;
        }
    }
    RayTestObject(fromT, toT, object, result);
}

}  // namespace td
