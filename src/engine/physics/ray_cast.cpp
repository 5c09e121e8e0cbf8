/*
 * Casts a ray against one collision object and hands the hits to the caller's result callback. A
 * convex object, or a compound with only convex children, goes through a subsimplex cast of a
 * point; other shapes, and rays whose flags ask for the GJK cast, go to Bullet's rayTestSingle. A
 * compound's tree first narrows its children to those whose boxes the ray crosses. The callback's
 * m_closestHitFraction is shared by all these tests, so a callback that lowers it on a hit filters
 * the children that follow.
 */
#include "engine/physics/ray_cast.h"

#include <BulletCollision/NarrowPhaseCollision/btSubSimplexConvexCast.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

namespace td {

namespace {

// Bullet casts a zero sphere with no margin; its support is always the origin.
struct RayPoint final : btSphereShape {
    RayPoint() : btSphereShape(0.f) { setMargin(0.f); }
    btVector3 localGetSupportingVertex(const btVector3&) const override { return btVector3(0.f, 0.f, 0.f); }
};

// One convex shape at `pose`, reported as `child` of its object (-1: the object's own shape).
void RayTestConvex(const btTransform& from, const btTransform& to, const btCollisionObject* object,
                   const btConvexShape* shape, const btTransform& pose, int child,
                   btCollisionWorld::RayResultCallback& result) {
    static const RayPoint point;
    btConvexCast::CastResult cast;
    cast.m_fraction = result.m_closestHitFraction;
    btVoronoiSimplexSolver simplex;
    btSubsimplexConvexCast caster(&point, shape, &simplex);
    if (!caster.calcTimeOfImpact(from, to, pose, pose, cast)) return;
    // A normal shorter than 0.01 (0.0001 squared) gives no usable direction, and normalizing it
    // would divide by almost nothing. The negated comparison drops NaN too.
    if (!(cast.m_normal.length2() > btScalar(0.0001))) return;
    if (!(cast.m_fraction < result.m_closestHitFraction)) return;
    // Kept in step with rayTestSingle, which also turns the normal by the ray transform's basis.
    // With an identity basis this changes nothing.
    cast.m_normal = from.getBasis() * cast.m_normal;
    cast.m_normal.normalize();
    btCollisionWorld::LocalShapeInfo info;
    info.m_shapePart = -1;
    info.m_triangleIndex = child;
    // The result only points at `info`, which lives on this stack frame, so a callback must copy
    // the child index, not keep the pointer.
    btCollisionWorld::LocalRayResult hit(object, child >= 0 ? &info : nullptr, cast.m_normal, cast.m_fraction);
    result.addSingleResult(hit, true);
}

// A compound whose children are all convex: its children tree picks the children the ray
// crosses, in the order Bullet's walk takes them.
struct ChildWalk final : btDbvt::ICollide {
    const btTransform& from;
    const btTransform& to;
    const btCollisionObject* object;
    const btCompoundShape* compound;
    const btTransform& pose;
    btCollisionWorld::RayResultCallback& result;
    ChildWalk(const btTransform& f, const btTransform& t, const btCollisionObject* o, const btCompoundShape* c,
              const btTransform& p, btCollisionWorld::RayResultCallback& r)
        : from(f), to(t), object(o), compound(c), pose(p), result(r) {}
    void Process(const btDbvtNode* leaf) override { Child(leaf->dataAsInt); }
    void Child(int i) {
        // The cast holds because RayTestObject starts a walk only after finding every child
        // convex.
        RayTestConvex(from, to, object, static_cast<const btConvexShape*>(compound->getChildShape(i)),
                      pose * compound->getChildTransform(i), i, result);
    }
};

}  // namespace

void RayTestObject(const btTransform& from, const btTransform& to, btCollisionObject* object,
                   btCollisionWorld::RayResultCallback& result) {
    const btCollisionShape* shape = object->getCollisionShape();
    const btTransform& pose = object->getWorldTransform();
    const bool subsimplex = !(result.m_flags & btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest);
    if (subsimplex && shape->isConvex()) {
        RayTestConvex(from, to, object, static_cast<const btConvexShape*>(shape), pose, -1, result);
        return;
    }
    if (subsimplex && shape->isCompound()) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        bool convex = true;
        for (int i = 0; i < compound->getNumChildShapes(); ++i) convex = convex && compound->getChildShape(i)->isConvex();
        if (convex) {
            ChildWalk walk(from, to, object, compound, pose, result);
            if (const btDbvt* tree = compound->getDynamicAabbTree()) {
                // The tree's boxes are in the compound's own space, so both ray ends are brought
                // there; the cast of each child still uses the world-space ray.
                const btVector3 localFrom = pose.inverseTimes(from).getOrigin();
                const btVector3 localTo = pose.inverseTimes(to).getOrigin();
                btDbvt::rayTest(tree->m_root, localFrom, localTo, walk);
            } else {
                for (int i = 0; i < compound->getNumChildShapes(); ++i) walk.Child(i);
            }
            return;
        }
    }
    btCollisionWorld::rayTestSingle(from, to, object, shape, pose, result);
}

}  // namespace td
