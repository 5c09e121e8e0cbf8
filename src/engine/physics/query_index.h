// Where ray and overlap queries look for candidates, instead of walking Bullet's whole broadphase
// tree (triggers, bullets and the caster's own body included) for every ray. Objects that never
// move (the arena) sit in a flat grid built once; bodies and moved statics in one short list;
// triggers in another, skipped whole by queries that ignore triggers and one by one, on their
// object's layer as it is now, by queries whose mask leaves that layer out. A candidate is tested
// against the very box Bullet's broadphase holds for it, with Bullet's own test, so a query meets
// exactly the objects Bullet's broadphase walk would have handed it. The boxes are copied next to
// their objects (a walk reads no Bullet memory until a box is crossed): a copy is taken when an
// object joins, when the physics refreshes its box, and after every Bullet step for all that move.
#pragma once

#include <cstdint>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <LinearMath/btAabbUtil2.h>

#include "engine/core/game_object.h"

namespace td {

class QueryIndex {
public:
    enum class Kind { Fixed, Moving, Trigger };

    // `owner` is a trigger's object, whose layer a query's mask is checked against.
    void Add(btCollisionObject* o, Kind kind, const GameObject* owner = nullptr);
    void Remove(btCollisionObject* o);
    // Bullet's box for `o` changed; a fixed object that moves is kept with the moving ones from now on.
    void Moved(btCollisionObject* o);
    // Bullet's step updated the boxes of whatever moves.
    void StepDone();

    int fixedCount() const { return int(fixed_.size()); }
    int movingCount() const { return int(moving_.size()); }
    int triggerCount() const { return int(triggers_.size()); }

    // The ray as Bullet's broadphase walk sees it.
    struct Ray {
        btVector3 from, to, inverse;
        unsigned signs[3];
        btScalar length;
        Ray(const btVector3& a, const btVector3& b);
    };

    // Bullet's slab test (btRayAabb2) without its branches: the same answer for every box.
    static bool Crosses(const Ray& r, const btDbvtVolume& v) {
        const btVector3& lo = v.Mins();
        const btVector3& hi = v.Maxs();
        auto near = [&](int i) { return ((r.signs[i] ? hi : lo)[i] - r.from[i]) * r.inverse[i]; };
        auto far = [&](int i) { return ((r.signs[i] ? lo : hi)[i] - r.from[i]) * r.inverse[i]; };
        const btScalar t0 = std::max(std::max(near(0), near(1)), near(2));
        const btScalar t1 = std::min(std::min(far(0), far(1)), far(2));
        return !(t0 > t1) && t0 < r.length && t1 > btScalar(0);
    }

    // Calls visit(object) for every object whose broadphase box the ray crosses, fixed ones first;
    // a visit returning false ends the walk.
    template <typename Visit>
    void ForRay(const Ray& ray, int layerMask, bool triggers, Visit&& visit);
    // Calls visit(object) for every object whose broadphase box meets [lo, hi].
    template <typename Visit>
    void ForBox(const btVector3& lo, const btVector3& hi, int layerMask, bool triggers, Visit&& visit);

private:
    struct Entry {
        btDbvtVolume box;
        btCollisionObject* object;
        const GameObject* owner;
        bool In(int layerMask) const {
            const int layer = owner ? owner->layer() : 0;
            return !owner || (layer >= 0 && layer < 32 && ((uint32_t(layerMask) >> layer) & 1u));
        }
    };
    using List = std::vector<Entry>;

    static const btDbvtVolume& VolumeOf(const btCollisionObject* o) {
        return static_cast<const btDbvtProxy*>(o->getBroadphaseHandle())->leaf->volume;
    }
    List& ListOf(int kind) { return kind == int(Kind::Fixed) ? fixed_ : kind == int(Kind::Moving) ? moving_ : triggers_; }
    static void Renumber(List& list, size_t from);
    void Build();
    void CellRange(btScalar x0, btScalar z0, btScalar x1, btScalar z1, int& ix0, int& iz0, int& ix1, int& iz1) const;
    uint32_t NextStamp();

    // An object's list and place in it ride on the object (its second and third user index).
    List fixed_, moving_, triggers_;

    // The grid over the fixed objects (x and z), rebuilt when they change.
    bool dirty_ = true;
    btScalar x0_ = 0.f, z0_ = 0.f, cell_ = 1.f;
    int nx_ = 0, nz_ = 0;
    std::vector<uint32_t> cellStart_;  // nx_ * nz_ + 1 offsets into cellItems_
    std::vector<uint32_t> cellItems_;  // indices into fixed_
    std::vector<uint32_t> wide_;       // fixed objects too big to bin (the ground)
    std::vector<uint32_t> fill_;       // Build's running offsets
    std::vector<uint32_t> stamp_;      // per fixed object, the last query that visited it
    uint32_t stampNow_ = 0;
};

template <typename Visit>
void QueryIndex::ForRay(const Ray& ray, int layerMask, bool triggers, Visit&& visit) {
    if (dirty_) Build();
    for (uint32_t i : wide_)
        if (Crosses(ray, fixed_[i].box) && !visit(fixed_[i].object)) return;
    if (nx_ > 0) {
        int ix0, iz0, ix1, iz1;
        CellRange(std::min(ray.from.x(), ray.to.x()), std::min(ray.from.z(), ray.to.z()),
                  std::max(ray.from.x(), ray.to.x()), std::max(ray.from.z(), ray.to.z()), ix0, iz0, ix1, iz1);
        const uint32_t stamp = NextStamp();
        for (int z = iz0; z <= iz1; ++z)
            for (int x = ix0; x <= ix1; ++x) {
                const size_t c = size_t(z) * size_t(nx_) + size_t(x);
                for (uint32_t k = cellStart_[c]; k < cellStart_[c + 1]; ++k) {
                    const uint32_t i = cellItems_[k];
                    if (stamp_[i] == stamp) continue;
                    stamp_[i] = stamp;
                    if (Crosses(ray, fixed_[i].box) && !visit(fixed_[i].object)) return;
                }
            }
    }
    for (const Entry& e : moving_)
        if (Crosses(ray, e.box) && !visit(e.object)) return;
    if (triggers)
        for (const Entry& e : triggers_)
            if (e.In(layerMask) && Crosses(ray, e.box) && !visit(e.object)) return;
}

template <typename Visit>
void QueryIndex::ForBox(const btVector3& lo, const btVector3& hi, int layerMask, bool triggers, Visit&& visit) {
    if (dirty_) Build();
    const btDbvtVolume box = btDbvtVolume::FromMM(lo, hi);
    for (uint32_t i : wide_)
        if (Intersect(fixed_[i].box, box)) visit(fixed_[i].object);
    if (nx_ > 0) {
        int ix0, iz0, ix1, iz1;
        CellRange(lo.x(), lo.z(), hi.x(), hi.z(), ix0, iz0, ix1, iz1);
        const uint32_t stamp = NextStamp();
        for (int z = iz0; z <= iz1; ++z)
            for (int x = ix0; x <= ix1; ++x) {
                const size_t c = size_t(z) * size_t(nx_) + size_t(x);
                for (uint32_t k = cellStart_[c]; k < cellStart_[c + 1]; ++k) {
                    const uint32_t i = cellItems_[k];
                    if (stamp_[i] == stamp) continue;
                    stamp_[i] = stamp;
                    if (Intersect(fixed_[i].box, box)) visit(fixed_[i].object);
                }
            }
    }
    for (const Entry& e : moving_)
        if (Intersect(e.box, box)) visit(e.object);
    if (triggers)
        for (const Entry& e : triggers_)
            if (e.In(layerMask) && Intersect(e.box, box)) visit(e.object);
}

}  // namespace td
