#include "engine/physics/query_index.h"

#include <algorithm>
#include <cmath>

namespace td {

namespace {

// About this many cells along the longer side of the fixed objects' extent, none under 2 m.
constexpr btScalar kCellsAcross = 24.f;
constexpr btScalar kMinCell = 2.f;

}  // namespace

QueryIndex::QueryIndex() {
    // Room for a crowded match, so a busy moment (a volley in flight) does not grow them mid-fight.
    fixed_.reserve(256);
    moving_.reserve(64);
    movingQuads_.reserve(16);
    rowSpans_.x0.reserve(size_t(kCellsAcross) + 2);
    rowSpans_.x1.reserve(size_t(kCellsAcross) + 2);
    triggers_.reserve(1024);  // every pooled bullet out at once, the pickups and the cars
    auto reserve = [](Bins& b) {
        b.start.reserve(size_t(kCellsAcross + 2) * size_t(kCellsAcross + 2) + 1);
        b.fill.reserve(b.start.capacity());
        b.items.reserve(1024);
        b.stamp.reserve(1024);
        b.wide.reserve(32);
    };
    reserve(fixedBins_);
    for (TriggerGrid& g : triggerGrids_) reserve(g.bins);
    layerChanges_ = GameObject::LayerChanges();
}

// The two ends must differ, since normalize divides by the length. From (0,0,0) to (0,0,10) the
// inverse is (BT_LARGE_FLOAT, BT_LARGE_FLOAT, 1) and the length 10.
QueryIndex::Ray::Ray(const btVector3& a, const btVector3& b) : from(a), to(b) {
    // As Bullet's world ray test sets up its broadphase walk.
    btVector3 dir = b - a;
    dir.normalize();
    for (int i = 0; i < 3; ++i) inverse[i] = dir[i] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / dir[i];
    for (int i = 0; i < 3; ++i) signs[i] = inverse[i] < 0.0;
    length = dir.dot(b - a);
}

void QueryIndex::SpanRows(const Ray& ray, const Cells& cells, RowSpans& rows) const {
    const size_t n = size_t(cells.z1 - cells.z0 + 1);
    rows.x0.resize(n);
    rows.x1.resize(n);
    const btScalar fx = ray.from.x(), fz = ray.from.z();
    const btScalar dx = ray.to.x() - fx, dz = ray.to.z() - fz;
    const btScalar invDz = std::fabs(dz) > btScalar(1e-12) ? btScalar(1) / dz : btScalar(0);
    // A margin for rounding: a span may take a column more, never one less.
    const btScalar eps = cell_ * btScalar(1e-3) + btScalar(1e-4);
    for (size_t r = 0; r < n; ++r) {
        const int z = cells.z0 + int(r);
        btScalar t0 = 0.f, t1 = 1.f;
        if (invDz != btScalar(0)) {
            // The rows at the grid's edges reach on without end, as CellOf clamps.
            const btScalar lo = z == 0 ? -BT_LARGE_FLOAT : z0_ + btScalar(z) * cell_ - eps;
            const btScalar hi = z == nz_ - 1 ? BT_LARGE_FLOAT : z0_ + btScalar(z + 1) * cell_ + eps;
            btScalar a = (lo - fz) * invDz, b = (hi - fz) * invDz;
            if (a > b) std::swap(a, b);
            t0 = std::max(t0, a);
            t1 = std::min(t1, b);
        }
        if (!(t0 <= t1)) {  // rounding left the row empty: take it whole
            rows.x0[r] = cells.x0;
            rows.x1[r] = cells.x1;
            continue;
        }
        const btScalar xa = fx + dx * t0, xb = fx + dx * t1;
        rows.x0[r] = std::max(cells.x0, CellOf(std::min(xa, xb) - eps, x0_, nx_));
        rows.x1[r] = std::min(cells.x1, CellOf(std::max(xa, xb) + eps, x0_, nx_));
    }
}

void QueryIndex::Renumber(List& list, size_t from) {
    for (size_t i = from; i < list.size(); ++i) list[i].object->setUserIndex3(int(i));
}

void QueryIndex::Add(btCollisionObject* o, Kind kind, const GameObject* owner, const btDbvtVolume* box) {
    Remove(o);
    List& list = ListOf(int(kind));
    o->setUserIndex2(int(kind) + 1);
    o->setUserIndex3(int(list.size()));
    list.push_back({box ? *box : VolumeOf(o), o, owner, LayerOf(owner), box != nullptr});
    // Joining at the end moves nobody's place: the grids that do not take it stay as they are.
    if (kind == Kind::Trigger) TriggerChanged(list.back());
    else Changed(int(kind));
}

void QueryIndex::Remove(btCollisionObject* o) {
    const int kind = o->getUserIndex2() - 1;
    if (kind < 0) return;
    List& list = ListOf(kind);
    const size_t at = size_t(o->getUserIndex3());
    o->setUserIndex2(0);
    o->setUserIndex3(-1);
    if (at >= list.size() || list[at].object != o) return;
    if (kind == int(Kind::Trigger)) {
        // Must come before the erase: the entry's layer decides which grids are marked dirty.
        TriggerChanged(list[at]);
        // The grids that never held it keep their bins: the places after it move down by one.
        const uint32_t gone = uint32_t(at);
        auto close = [gone](std::vector<uint32_t>& v) {
            // Grids still clean here do not hold the removed place itself. With place 3 gone,
            // stored places 2, 4, 7 become 2, 3, 6.
            for (uint32_t& i : v)
                if (i > gone) --i;
        };
        for (TriggerGrid& g : triggerGrids_)
            if (g.inUse && !g.bins.dirty) {
                close(g.bins.items);
                close(g.bins.wide);
            }
    }
    // Kept in joining order, so walks do not depend on who left when.
    list.erase(list.begin() + std::ptrdiff_t(at));
    Renumber(list, at);
    // Triggers are left out because Changed would dirty all their grids, undoing the selective
    // marking above.
    if (kind != int(Kind::Trigger)) Changed(kind);
}

void QueryIndex::Moved(btCollisionObject* o, const btDbvtVolume* box) {
    const int kind = o->getUserIndex2() - 1;
    if (kind < 0) return;
    if (kind == int(Kind::Fixed)) {
        Add(o, Kind::Moving, fixed_[size_t(o->getUserIndex3())].owner, box);
        return;
    }
    Entry& e = ListOf(kind)[size_t(o->getUserIndex3())];
    const btDbvtVolume& now = box ? *box : VolumeOf(o);
    if (kind == int(Kind::Trigger)) {
        if (SameBox(e.box, now)) return;
        e.box = now;
        TriggerChanged(e);
        return;
    }
    e.box = now;
    Changed(kind);
}

void QueryIndex::StepDone() {
    for (Entry& e : moving_)
        if (!e.ownBox) e.box = VolumeOf(e.object);
    for (Entry& e : triggers_)
        if (!e.ownBox && !SameBox(e.box, VolumeOf(e.object))) {
            e.box = VolumeOf(e.object);
            TriggerChanged(e);
        }
    movingDirty_ = true;
}

void QueryIndex::Changed(int kind) {
    if (kind == int(Kind::Fixed)) layoutDirty_ = true;
    else if (kind == int(Kind::Trigger)) AllTriggersChanged();
    else movingDirty_ = true;
}

// The counter covers layer changes of all objects, so one comparison is enough to tell that the
// cached trigger layers still hold.
void QueryIndex::SyncLayers() {
    const uint64_t now = GameObject::LayerChanges();
    if (now == layerChanges_) return;
    layerChanges_ = now;
    for (Entry& e : triggers_) e.layer = LayerOf(e.owner);
    AllTriggersChanged();
}

void QueryIndex::TriggerChanged(const Entry& e) {
    // Layers first, or the mask test below could use a stale one.
    SyncLayers();
    for (TriggerGrid& g : triggerGrids_)
        if (g.inUse && e.In(g.mask)) g.bins.dirty = true;
}

void QueryIndex::AllTriggersChanged() {
    for (TriggerGrid& g : triggerGrids_) g.bins.dirty = true;
}

// Call only once the layout is current, since binning uses its cells. The returned bins may be
// taken over by another mask on a later call.
QueryIndex::Bins& QueryIndex::TriggersFor(int mask) {
    SyncLayers();
    TriggerGrid* grid = nullptr;
    for (TriggerGrid& g : triggerGrids_)
        if (g.inUse && g.mask == mask) grid = &g;
    if (!grid) {
        grid = &triggerGrids_[0];
        // A free slot beats a used one; otherwise the smallest lastAsked loses. With 7, 3, 9, 5,
        // 8, 6 the second slot is taken over.
        for (TriggerGrid& g : triggerGrids_)
            if (!g.inUse || (grid->inUse && g.lastAsked < grid->lastAsked)) grid = &g;
        grid->mask = mask;
        grid->inUse = true;
        grid->bins.dirty = true;
    }
    grid->lastAsked = ++askClock_;
    if (grid->bins.dirty) Bin(triggers_, grid->bins, &grid->mask);
    return grid->bins;
}

const std::vector<QueryIndex::Quad>& QueryIndex::MovingQuads() {
    if (!movingDirty_) return movingQuads_;
    movingDirty_ = false;
    // Five bodies need two quads, the fifth in lane 0 of the second. Lanes left over stay zero,
    // and ForRay masks them off by count.
    movingQuads_.assign((moving_.size() + 3) / 4, Quad{});
    for (size_t i = 0; i < moving_.size(); ++i) {
        Quad& q = movingQuads_[i / 4];
        for (int a = 0; a < 3; ++a) {
            q.lo[a][i % 4] = moving_[i].box.Mins()[a];
            q.hi[a][i % 4] = moving_[i].box.Maxs()[a];
        }
    }
    return movingQuads_;
}

uint32_t QueryIndex::Bins::NextStamp() {
    // Zero is what fresh stamps hold, so it must not be handed out. When the counter wraps, old
    // stamps are wiped lest one match a new query and hide its entry.
    if (++stampNow == 0) {
        std::fill(stamp.begin(), stamp.end(), 0u);
        stampNow = 1;
    }
    return stampNow;
}

void QueryIndex::Prepare() {
    if (layoutDirty_) Layout();
}

// An extent of 60 by 36 gives cells of 2.5 and a grid of 24 by 15; 30 by 10 would give 1.25,
// raised to 2, so 15 by 5. With nothing fixed, one huge cell takes everything.
void QueryIndex::Layout() {
    layoutDirty_ = false;
    x0_ = z0_ = 0.f;
    cell_ = BT_LARGE_FLOAT;
    nx_ = nz_ = 1;
    if (!fixed_.empty()) {
        btScalar lx = BT_LARGE_FLOAT, lz = BT_LARGE_FLOAT, hx = -BT_LARGE_FLOAT, hz = -BT_LARGE_FLOAT;
        for (const Entry& e : fixed_) {
            lx = std::min(lx, e.box.Mins().x());
            lz = std::min(lz, e.box.Mins().z());
            hx = std::max(hx, e.box.Maxs().x());
            hz = std::max(hz, e.box.Maxs().z());
        }
        x0_ = lx;
        z0_ = lz;
        cell_ = std::max(std::max(hx - lx, hz - lz) / kCellsAcross, kMinCell);
        nx_ = std::max(1, int(std::ceil((hx - lx) / cell_)));
        nz_ = std::max(1, int(std::ceil((hz - lz) / cell_)));
    }
    Bin(fixed_, fixedBins_);
    AllTriggersChanged();
}

// A counting sort into one flat array: count per cell, turn counts into offsets, then place. An
// entry spanning several cells is listed in each, and Walk's stamps keep it from being visited
// twice.
void QueryIndex::Bin(const List& list, Bins& bins, const int* mask) {
    bins.dirty = false;
    bins.wide.clear();
    bins.stamp.assign(list.size(), 0u);
    bins.stampNow = 0;
    const size_t cells = size_t(nx_) * size_t(nz_);
    // An entry over a quarter of the grid is cheaper tested by every query than binned.
    const size_t wideCells = std::max<size_t>(cells / 4, 4);
    bins.start.assign(cells + 1, 0u);
    auto cellsOf = [this](const Entry& e) { return CellsOf(e.box.Mins().x(), e.box.Mins().z(), e.box.Maxs().x(), e.box.Maxs().z()); };
    // Count, then place: each cell's entries stay in list order.
    auto takes = [mask](const Entry& e) { return !mask || e.In(*mask); };
    for (size_t i = 0; i < list.size(); ++i) {
        if (!takes(list[i])) continue;
        const Cells c = cellsOf(list[i]);
        // On 24 by 15 cells the limit is 90, so an entry over 10 by 10 cells goes to the wide
        // list. A single-cell grid has no wide entries.
        if (size_t(c.x1 - c.x0 + 1) * size_t(c.z1 - c.z0 + 1) > wideCells && cells > 1) {
            bins.wide.push_back(uint32_t(i));
            continue;
        }
        // Counted one slot ahead, so the running total leaves each cell's first offset in its own
        // slot: counts 2, 0, 3 become 0, 2, 2, 5.
        for (int z = c.z0; z <= c.z1; ++z)
            for (int x = c.x0; x <= c.x1; ++x) ++bins.start[size_t(z) * size_t(nx_) + size_t(x) + 1];
    }
    // The running total kept in a register: adding each cell to the one stored just before
    // waited on the store buffer, cell after cell of the whole grid.
    uint32_t total = 0;
    for (size_t c = 1; c <= cells; ++c) bins.start[c] = total += bins.start[c];
    bins.items.resize(bins.start[cells]);
    bins.fill.assign(bins.start.begin(), bins.start.end() - 1);
    size_t nextWide = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (!takes(list[i])) continue;
        // The wide list is in ascending order, so one cursor recognises its entries without
        // measuring them again.
        if (nextWide < bins.wide.size() && bins.wide[nextWide] == i) {
            ++nextWide;
            continue;
        }
        const Cells c = cellsOf(list[i]);
        for (int z = c.z0; z <= c.z1; ++z)
            for (int x = c.x0; x <= c.x1; ++x) bins.items[bins.fill[size_t(z) * size_t(nx_) + size_t(x)]++] = uint32_t(i);
    }
}

}  // namespace td
