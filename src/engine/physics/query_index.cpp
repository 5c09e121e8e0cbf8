#include "engine/physics/query_index.h"

#include <algorithm>
#include <cmath>

namespace td {

namespace {

// About this many cells along the longer side of the fixed objects' extent, none under 2 m.
constexpr btScalar kCellsAcross = 24.f;
constexpr btScalar kMinCell = 2.f;

}  // namespace

QueryIndex::Ray::Ray(const btVector3& a, const btVector3& b) : from(a), to(b) {
    // As Bullet's world ray test sets up its broadphase walk.
    btVector3 dir = b - a;
    dir.normalize();
    for (int i = 0; i < 3; ++i) inverse[i] = dir[i] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / dir[i];
    for (int i = 0; i < 3; ++i) signs[i] = inverse[i] < 0.0;
    length = dir.dot(b - a);
}

void QueryIndex::Renumber(List& list, size_t from) {
    for (size_t i = from; i < list.size(); ++i) list[i].object->setUserIndex3(int(i));
}

void QueryIndex::Add(btCollisionObject* o, Kind kind, const GameObject* owner) {
    Remove(o);
    List& list = ListOf(int(kind));
    o->setUserIndex2(int(kind) + 1);
    o->setUserIndex3(int(list.size()));
    list.push_back({VolumeOf(o), o, owner});
    if (kind == Kind::Fixed) dirty_ = true;
}

void QueryIndex::Remove(btCollisionObject* o) {
    const int kind = o->getUserIndex2() - 1;
    if (kind < 0) return;
    List& list = ListOf(kind);
    const size_t at = size_t(o->getUserIndex3());
    o->setUserIndex2(0);
    o->setUserIndex3(-1);
    if (at >= list.size() || list[at].object != o) return;
    // Kept in joining order, so walks do not depend on who left when.
    list.erase(list.begin() + std::ptrdiff_t(at));
    Renumber(list, at);
    if (kind == int(Kind::Fixed)) dirty_ = true;
}

void QueryIndex::Moved(btCollisionObject* o) {
    const int kind = o->getUserIndex2() - 1;
    if (kind < 0) return;
    if (kind == int(Kind::Fixed)) {
        Add(o, Kind::Moving, fixed_[size_t(o->getUserIndex3())].owner);
        return;
    }
    ListOf(kind)[size_t(o->getUserIndex3())].box = VolumeOf(o);
}

void QueryIndex::StepDone() {
    for (Entry& e : moving_) e.box = VolumeOf(e.object);
    for (Entry& e : triggers_) e.box = VolumeOf(e.object);
}

uint32_t QueryIndex::NextStamp() {
    if (++stampNow_ == 0) {
        std::fill(stamp_.begin(), stamp_.end(), 0u);
        stampNow_ = 1;
    }
    return stampNow_;
}

void QueryIndex::CellRange(btScalar x0, btScalar z0, btScalar x1, btScalar z1, int& ix0, int& iz0, int& ix1,
                           int& iz1) const {
    // Monotonic in the coordinate, so two overlapping ranges always share a cell.
    auto cellOf = [this](btScalar v, btScalar origin, int n) {
        btScalar c = std::floor((v - origin) / cell_);
        return int(std::clamp(c, btScalar(0), btScalar(n - 1)));
    };
    ix0 = cellOf(x0, x0_, nx_);
    ix1 = cellOf(x1, x0_, nx_);
    iz0 = cellOf(z0, z0_, nz_);
    iz1 = cellOf(z1, z0_, nz_);
}

void QueryIndex::Build() {
    dirty_ = false;
    wide_.clear();
    cellItems_.clear();
    cellStart_.clear();
    stamp_.assign(fixed_.size(), 0u);
    stampNow_ = 0;
    nx_ = nz_ = 0;
    if (fixed_.empty()) return;
    btScalar lx = BT_LARGE_FLOAT, lz = BT_LARGE_FLOAT, hx = -BT_LARGE_FLOAT, hz = -BT_LARGE_FLOAT;
    for (const Entry& e : fixed_) {
        const btDbvtVolume& v = e.box;
        lx = std::min(lx, v.Mins().x());
        lz = std::min(lz, v.Mins().z());
        hx = std::max(hx, v.Maxs().x());
        hz = std::max(hz, v.Maxs().z());
    }
    x0_ = lx;
    z0_ = lz;
    cell_ = std::max(std::max(hx - lx, hz - lz) / kCellsAcross, kMinCell);
    nx_ = std::max(1, int(std::ceil((hx - lx) / cell_)));
    nz_ = std::max(1, int(std::ceil((hz - lz) / cell_)));
    const size_t cells = size_t(nx_) * size_t(nz_);
    // An object over a quarter of the grid is cheaper tested by every query than binned.
    const size_t wideCells = std::max<size_t>(cells / 4, 4);
    cellStart_.assign(cells + 1, 0u);
    auto rangeOf = [this](const Entry& e, int& ix0, int& iz0, int& ix1, int& iz1) {
        const btDbvtVolume& v = e.box;
        CellRange(v.Mins().x(), v.Mins().z(), v.Maxs().x(), v.Maxs().z(), ix0, iz0, ix1, iz1);
    };
    // Count, then place: each cell's objects stay in the order they joined.
    for (size_t i = 0; i < fixed_.size(); ++i) {
        int ix0, iz0, ix1, iz1;
        rangeOf(fixed_[i], ix0, iz0, ix1, iz1);
        if (size_t(ix1 - ix0 + 1) * size_t(iz1 - iz0 + 1) > wideCells) {
            wide_.push_back(uint32_t(i));
            continue;
        }
        for (int z = iz0; z <= iz1; ++z)
            for (int x = ix0; x <= ix1; ++x) ++cellStart_[size_t(z) * size_t(nx_) + size_t(x) + 1];
    }
    for (size_t c = 0; c < cells; ++c) cellStart_[c + 1] += cellStart_[c];
    cellItems_.resize(cellStart_[cells]);
    fill_.assign(cellStart_.begin(), cellStart_.end() - 1);
    size_t nextWide = 0;
    for (size_t i = 0; i < fixed_.size(); ++i) {
        if (nextWide < wide_.size() && wide_[nextWide] == i) {
            ++nextWide;
            continue;
        }
        int ix0, iz0, ix1, iz1;
        rangeOf(fixed_[i], ix0, iz0, ix1, iz1);
        for (int z = iz0; z <= iz1; ++z)
            for (int x = ix0; x <= ix1; ++x) cellItems_[fill_[size_t(z) * size_t(nx_) + size_t(x)]++] = uint32_t(i);
    }
}

}  // namespace td
