#include "engine/physics/sphere_sweep.h"

#include <cmath>

namespace td {

namespace {

// The first t in [0, 1] at which p + d t comes within r of c.
bool SegmentEntersBall(const btVector3& p, const btVector3& d, const btVector3& c, btScalar r, btScalar& t) {
    const btVector3 m = p - c;
    const btScalar gap = m.length2() - r * r;
    if (gap <= btScalar(0)) {
        t = 0.f;
        return true;
    }
    const btScalar a = d.length2();
    const btScalar b = m.dot(d);
    if (!(a > btScalar(0)) || b >= btScalar(0)) return false;  // standing still, or heading away
    const btScalar disc = b * b - a * gap;
    if (disc < btScalar(0)) return false;
    t = (-b - std::sqrt(disc)) / a;
    return t <= btScalar(1);
}

// The first t in [0, 1] at which p + d t comes within r of the edge along `axis` from lo to hi
// whose other two coordinates are those of `corner`.
bool SegmentEntersEdge(const btVector3& p, const btVector3& d, const btVector3& corner, int axis, btScalar lo,
                       btScalar hi, btScalar r, btScalar& t) {
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    btScalar best = 2.f;
    // The round side, where the nearest point is inside the edge.
    const btScalar mu = p[u] - corner[u], mv = p[v] - corner[v];
    const btScalar a = d[u] * d[u] + d[v] * d[v];
    if (a > btScalar(0)) {
        const btScalar b = mu * d[u] + mv * d[v];
        const btScalar disc = b * b - a * (mu * mu + mv * mv - r * r);
        if (disc >= btScalar(0)) {
            const btScalar s = (-b - std::sqrt(disc)) / a;
            const btScalar along = p[axis] + d[axis] * s;
            if (s >= btScalar(0) && s <= btScalar(1) && along >= lo && along <= hi) best = s;
        }
    }
    // Its two ends.
    for (btScalar end : {lo, hi}) {
        btVector3 c = corner;
        c[axis] = end;
        btScalar s;
        if (SegmentEntersBall(p, d, c, r, s) && s < best) best = s;
    }
    if (best > btScalar(1)) return false;
    t = best;
    return true;
}

}  // namespace

bool SphereSweepTouchesBox(const btVector3& from, const btVector3& to, btScalar r, const btTransform& pose,
                           const btVector3& half, btScalar& fraction) {
    // In the box's own frame the box is [-half, half].
    const btMatrix3x3& basis = pose.getBasis();
    const btVector3 p = (from - pose.getOrigin()) * basis;  // transposed: world to local
    const btVector3 d = (to - from) * basis;
    btScalar gap = 0.f;
    for (int i = 0; i < 3; ++i) {
        const btScalar out = std::fabs(p[i]) - half[i];
        if (out > btScalar(0)) gap += out * out;
    }
    if (gap <= r * r) {
        fraction = 0.f;
        return true;
    }
    // Where the centre enters the box grown by r on every side: a touch, if that point faces one
    // side of the box; beside an edge or a corner the touch, if any, is with the rounded edges there.
    btScalar enter = 0.f, exit = 1.f;
    for (int i = 0; i < 3; ++i) {
        const btScalar grown = half[i] + r;
        if (std::fabs(d[i]) < btScalar(1e-12)) {
            if (std::fabs(p[i]) > grown) return false;
            continue;
        }
        const btScalar inv = btScalar(1) / d[i];
        btScalar t0 = (-grown - p[i]) * inv, t1 = (grown - p[i]) * inv;
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        exit = std::min(exit, t1);
        if (enter > exit) return false;
    }
    const btVector3 at = p + d * enter;
    btVector3 corner(0.f, 0.f, 0.f);
    int outside = 0, inside = -1;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(at[i]) > half[i]) {
            ++outside;
            corner[i] = at[i] > btScalar(0) ? half[i] : -half[i];
        } else {
            inside = i;
        }
    }
    if (outside <= 1) {
        fraction = enter;
        return true;
    }
    if (outside == 2) return SegmentEntersEdge(p, d, corner, inside, -half[inside], half[inside], r, fraction);
    btScalar best = 2.f;
    for (int axis = 0; axis < 3; ++axis) {
        btScalar s;
        if (SegmentEntersEdge(p, d, corner, axis, -half[axis], half[axis], r, s) && s < best) best = s;
    }
    if (best > btScalar(1)) return false;
    fraction = best;
    return true;
}

bool SphereSweepTouchesSphere(const btVector3& from, const btVector3& to, btScalar radius, const btVector3& center,
                              btScalar otherRadius, btScalar& fraction) {
    return SegmentEntersBall(from, to - from, center, radius + otherRadius, fraction);
}

bool SphereSweepTouches(const btVector3& from, const btVector3& to, btScalar radius, const btCollisionShape& shape,
                        const btTransform& pose, btScalar& fraction, bool& solvable) {
    solvable = true;
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            // The box's full size: Bullet keeps its margin inside the half extents it was given.
            const auto& box = static_cast<const btBoxShape&>(shape);
            const btScalar m = box.getMarginNV();
            const btVector3 half = box.getHalfExtentsWithoutMargin() + btVector3(m, m, m);
            return SphereSweepTouchesBox(from, to, radius, pose, half, fraction);
        }
        case SPHERE_SHAPE_PROXYTYPE:
            return SphereSweepTouchesSphere(from, to, radius, pose.getOrigin(),
                                            static_cast<const btSphereShape&>(shape).getRadius(), fraction);
        default:
            solvable = false;
            return false;
    }
}

}  // namespace td
