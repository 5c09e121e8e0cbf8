// Where ray and overlap queries look for candidates, instead of walking Bullet's whole broadphase
// tree (triggers, bullets and the caster's own body included) for every ray. A flat grid in x
// and z over the arena holds the objects that never move, built once; bodies (a dozen cars) sit
// in a short list. Triggers are binned into the same grid once per query mask: a mask's grid
// holds only the triggers whose object's layer (as it is now) the mask takes, and is binned again
// before its next query only when one of those moved, came or went. So the bullets and the cars'
// body triggers, which move every step, no longer send the drivers' rays (which never take their
// layers) back to the bin every step. A mask's grid meets its triggers in the order the grid of
// all triggers would: cell by cell, joining order within a cell. Queries that ignore triggers
// never look at them. A candidate is tested against a copy of the very
// box Bullet's broadphase holds for it, with Bullet's own test, so a query meets exactly the
// objects Bullet's broadphase walk would have handed it. The copy is taken when an object joins,
// when the physics refreshes its box, and after every Bullet step for all that move.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <LinearMath/btAabbUtil2.h>

#include "engine/core/game_object.h"

namespace td {

class QueryIndex {
public:
    enum class Kind { Fixed, Moving, Trigger };

    QueryIndex();

    // `owner` is a trigger's object, whose layer a query's mask is checked against. `box` is given
    // for an object outside Bullet's broadphase (a swept trigger), whose box its owner keeps.
    void Add(btCollisionObject* o, Kind kind, const GameObject* owner = nullptr, const btDbvtVolume* box = nullptr);
    void Remove(btCollisionObject* o);
    // Bullet's box for `o` changed (or the given one, for an object outside the broadphase); a
    // fixed object that moves is kept with the moving ones from now on.
    void Moved(btCollisionObject* o, const btDbvtVolume* box = nullptr);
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

    // Bit k set when the ray crosses the k-th of four boxes (lanes from `count` on stay clear),
    // each answered exactly as Crosses answers it.
    struct alignas(16) Quad {
        float lo[3][4];  // per axis, the four boxes' lower corners
        float hi[3][4];
    };
    static unsigned CrossesFour(const Ray& r, const Quad& q, int count);

    // Calls visit(object) for every object whose broadphase box the ray crosses, fixed ones first;
    // a visit returning false ends the walk.
    template <typename Visit>
    void ForRay(const Ray& ray, int layerMask, bool triggers, Visit&& visit);
    // Calls visit(object) for every object whose broadphase box meets [lo, hi].
    template <typename Visit>
    void ForBox(const btVector3& lo, const btVector3& hi, int layerMask, bool triggers, Visit&& visit);

private:
    // A trigger without an object of its own is met by every mask.
    static constexpr int kEveryMask = INT_MIN;
    struct Entry {
        btDbvtVolume box;
        btCollisionObject* object;
        const GameObject* owner;
        int layer;  // the owner's layer as last read (kept up to date through GameObject::LayerChanges)
        bool ownBox;  // outside the broadphase: its box comes with Add and Moved, not from Bullet
        bool In(int layerMask) const {
            return layer == kEveryMask || (layer >= 0 && layer < 32 && ((uint32_t(layerMask) >> layer) & 1u));
        }
    };
    static int LayerOf(const GameObject* owner) { return owner ? owner->layer() : kEveryMask; }
    using List = std::vector<Entry>;

    static const btDbvtVolume& VolumeOf(const btCollisionObject* o) {
        return static_cast<const btDbvtProxy*>(o->getBroadphaseHandle())->leaf->volume;
    }
    List& ListOf(int kind) { return kind == int(Kind::Fixed) ? fixed_ : kind == int(Kind::Moving) ? moving_ : triggers_; }
    static void Renumber(List& list, size_t from);
    void Changed(int kind);
    // The moving boxes four by four, for a ray to test them side by side.
    const std::vector<Quad>& MovingQuads();

    // An object's list and place in it ride on the object (its second and third user index).
    List fixed_, moving_, triggers_;

    // A flat grid in x and z laid over the fixed objects (one cell when there are none). Fixed
    // objects are binned into it when they change; triggers once per query mask (below).
    struct Bins {
        std::vector<uint32_t> start;  // cells + 1 offsets into items
        std::vector<uint32_t> items;  // indices into the list
        std::vector<uint32_t> wide;   // entries too big to bin (the floor), tested by every query
        std::vector<uint32_t> fill;   // binning's running offsets
        std::vector<uint32_t> stamp;  // per entry, the last query that visited it
        uint32_t stampNow = 0;
        bool dirty = true;
        uint32_t NextStamp();
    };
    struct Cells {
        int x0, z0, x1, z1;
    };
    void Layout();
    // Bins the entries of `list` that `mask` takes (all of them without a mask).
    void Bin(const List& list, Bins& bins, const int* mask = nullptr);
    void Prepare();

    // The triggers' grid of one query mask. A handful of masks ask for triggers (the drivers'
    // rays, the guns' scans, a bullet's own ray); past that many the least recently asked gives
    // its place up.
    struct TriggerGrid {
        int mask = 0;
        bool inUse = false;
        uint64_t lastAsked = 0;
        Bins bins;
    };
    static constexpr size_t kTriggerGrids = 6;
    // The grid of `mask`, binned if anything it holds changed.
    Bins& TriggersFor(int mask);
    // `e` moved, came or goes: the grids whose mask takes it are binned again before their next query.
    void TriggerChanged(const Entry& e);
    void AllTriggersChanged();
    // After any object's layer changed, every trigger's layer is read again and every grid rebinned.
    void SyncLayers();
    // The same box to the bit: nothing binned from it changes.
    static bool SameBox(const btDbvtVolume& a, const btDbvtVolume& b) {
        return std::memcmp(&a, &b, sizeof(btDbvtVolume)) == 0;
    }
    Cells CellsOf(btScalar x0, btScalar z0, btScalar x1, btScalar z1) const {
        return {CellOf(x0, x0_, nx_), CellOf(z0, z0_, nz_), CellOf(x1, x0_, nx_), CellOf(z1, z0_, nz_)};
    }
    // The cell holding coordinate v, clamped to the grid: floor, without calling it. Monotonic in
    // v, so two overlapping ranges always share a cell.
    int CellOf(btScalar v, btScalar origin, int n) const {
        const btScalar c = (v - origin) / cell_;
        if (!(c >= btScalar(0))) return 0;
        if (c >= btScalar(n - 1)) return n - 1;
        return int(c);
    }
    // Per row of a rectangle of cells, the columns a ray's segment passes over (a little wider,
    // never narrower): an entry whose box the ray crosses is binned in the cell of the crossing,
    // and that cell is one of these.
    struct RowSpans {
        std::vector<int> x0, x1;
    };
    void SpanRows(const Ray& ray, const Cells& cells, RowSpans& rows) const;
    static constexpr int kWholeRectangle = 9;
    RowSpans rowSpans_;
    // Visits each entry of `list` binned in `cells` (only the spans of `rows` when given, and the
    // wide ones) once, cell by cell; false when a visit stopped the walk.
    template <typename Meets, typename Visit>
    bool Walk(const List& list, Bins& bins, const Cells& cells, Meets&& meets, Visit&& visit,
              const RowSpans* rows = nullptr);

    btScalar x0_ = 0.f, z0_ = 0.f, cell_ = 1.f;
    int nx_ = 1, nz_ = 1;
    bool layoutDirty_ = true;
    Bins fixedBins_;
    std::array<TriggerGrid, kTriggerGrids> triggerGrids_;
    uint64_t askClock_ = 0;
    uint64_t layerChanges_ = 0;  // GameObject::LayerChanges() when the triggers' layers were last read
    std::vector<Quad> movingQuads_;
    bool movingDirty_ = true;
};

template <typename Meets, typename Visit>
bool QueryIndex::Walk(const List& list, Bins& bins, const Cells& cells, Meets&& meets, Visit&& visit,
                      const RowSpans* rows) {
    for (uint32_t i : bins.wide)
        if (meets(list[i]) && !visit(list[i].object)) return false;
    const uint32_t stamp = bins.NextStamp();
    for (int z = cells.z0; z <= cells.z1; ++z) {
        const int xFrom = rows ? rows->x0[size_t(z - cells.z0)] : cells.x0;
        const int xTo = rows ? rows->x1[size_t(z - cells.z0)] : cells.x1;
        for (int x = xFrom; x <= xTo; ++x) {
            const size_t c = size_t(z) * size_t(nx_) + size_t(x);
            for (uint32_t k = bins.start[c]; k < bins.start[c + 1]; ++k) {
                const uint32_t i = bins.items[k];
                if (bins.stamp[i] == stamp) continue;
                bins.stamp[i] = stamp;
                if (meets(list[i]) && !visit(list[i].object)) return false;
            }
        }
    }
    return true;
}

template <typename Visit>
void QueryIndex::ForRay(const Ray& ray, int layerMask, bool triggers, Visit&& visit) {
    Prepare();
    const Cells cells = CellsOf(std::min(ray.from.x(), ray.to.x()), std::min(ray.from.z(), ray.to.z()),
                                std::max(ray.from.x(), ray.to.x()), std::max(ray.from.z(), ray.to.z()));
    auto crosses = [&ray](const Entry& e) { return Crosses(ray, e.box); };
    // A long slanting ray walks only the cells it passes over, row by row in the same order as
    // the whole rectangle; a short one (most: wheels, sensing) walks its few cells whole, which
    // is cheaper than working its spans out.
    const bool spanned = (cells.x1 - cells.x0 + 1) * (cells.z1 - cells.z0 + 1) > kWholeRectangle;
    if (spanned) SpanRows(ray, cells, rowSpans_);
    const RowSpans* rows = spanned ? &rowSpans_ : nullptr;
    if (!Walk(fixed_, fixedBins_, cells, crosses, visit, rows)) return;
    const std::vector<Quad>& quads = MovingQuads();
    for (size_t q = 0; q < quads.size(); ++q) {
        const size_t base = q * 4;
        for (unsigned hit = CrossesFour(ray, quads[q], int(std::min<size_t>(4, moving_.size() - base))); hit;
             hit &= hit - 1)
            if (!visit(moving_[base + size_t(__builtin_ctz(hit))].object)) return;
    }
    if (triggers)
        Walk(triggers_, TriggersFor(layerMask), cells,
             [&](const Entry& e) { return Crosses(ray, e.box) && e.In(layerMask); }, visit, rows);
}

inline unsigned QueryIndex::CrossesFour(const Ray& r, const Quad& q, int count) {
#if defined(__SSE2__)
    // Lane by lane the same operations as Crosses; std::max(a, b) is _mm_max_ps(b, a) to the
    // last bit (NaN and signed zeros included), and likewise for min.
    __m128 t0 = _mm_setzero_ps(), t1 = _mm_setzero_ps();
    for (int i = 0; i < 3; ++i) {
        const __m128 from = _mm_set1_ps(r.from[i]);
        const __m128 inverse = _mm_set1_ps(r.inverse[i]);
        const __m128 near = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(r.signs[i] ? q.hi[i] : q.lo[i]), from), inverse);
        const __m128 far = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(r.signs[i] ? q.lo[i] : q.hi[i]), from), inverse);
        t0 = i == 0 ? near : _mm_max_ps(near, t0);
        t1 = i == 0 ? far : _mm_min_ps(far, t1);
    }
    const __m128 yes = _mm_and_ps(_mm_and_ps(_mm_cmpngt_ps(t0, t1), _mm_cmplt_ps(t0, _mm_set1_ps(r.length))),
                                  _mm_cmpgt_ps(t1, _mm_setzero_ps()));
    return unsigned(_mm_movemask_ps(yes)) & ((1u << count) - 1u);
#else
    unsigned hit = 0;
    for (int k = 0; k < count; ++k) {
        const btDbvtVolume v = btDbvtVolume::FromMM(btVector3(q.lo[0][k], q.lo[1][k], q.lo[2][k]),
                                                    btVector3(q.hi[0][k], q.hi[1][k], q.hi[2][k]));
        if (Crosses(r, v)) hit |= 1u << k;
    }
    return hit;
#endif
}

template <typename Visit>
void QueryIndex::ForBox(const btVector3& lo, const btVector3& hi, int layerMask, bool triggers, Visit&& visit) {
    Prepare();
    const btDbvtVolume box = btDbvtVolume::FromMM(lo, hi);
    const Cells cells = CellsOf(lo.x(), lo.z(), hi.x(), hi.z());
    auto visitAll = [&visit](btCollisionObject* o) {
        visit(o);
        return true;
    };
    Walk(fixed_, fixedBins_, cells, [&box](const Entry& e) { return Intersect(e.box, box); }, visitAll);
    for (const Entry& e : moving_)
        if (Intersect(e.box, box)) visit(e.object);
    if (triggers)
        Walk(triggers_, TriggersFor(layerMask), cells,
             [&](const Entry& e) { return Intersect(e.box, box) && e.In(layerMask); }, visitAll);
}

}  // namespace td
