#include "engine/nav/nav_mesh.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include "engine/core/library_time.h"
#include "engine/core/log.h"

namespace td {

namespace {
constexpr int kMaxPath = 256;

// Detour's nearest-polygon choice, made the same way: each polygon the box touches, in the order
// the mesh hands them over, wins only if strictly nearer. A polygon right under the point (within
// the climb height) scores zero, which nothing after it can beat, so the rest are not measured.
class NearestPolygon final : public dtPolyQuery {
public:
    NearestPolygon(const dtNavMeshQuery& query, const float* center) : query_(query), center_(center) {}

    void process(const dtMeshTile* tile, dtPoly** /*polys*/, dtPolyRef* refs, int count) override {
        for (int i = 0; i < count && best_ != 0.f; ++i) {
            float closest[3];
            bool over = false;
            query_.closestPointOnPoly(refs[i], center_, closest, &over);
            float diff[3];
            dtVsub(diff, center_, closest);
            float d;
            if (over) {
                d = dtAbs(diff[1]) - tile->header->walkableClimb;
                d = d > 0 ? d * d : 0;
            } else {
                d = dtVlenSqr(diff);
            }
            if (d < best_) {
                dtVcopy(point_, closest);
                best_ = d;
                ref_ = refs[i];
            }
        }
    }

    dtPolyRef ref() const { return ref_; }
    const float* point() const { return point_; }

private:
    const dtNavMeshQuery& query_;
    const float* center_;
    float best_ = FLT_MAX;
    float point_[3] = {0.f, 0.f, 0.f};
    dtPolyRef ref_ = 0;
};
}  // namespace

NavMeshData::NavMeshData(dtNavMesh* mesh, const NavMeshBuildSettings& settings, int polygonCount)
    : mesh_(mesh), query_(dtAllocNavMeshQuery()), filter_(std::make_unique<dtQueryFilter>()), settings_(settings),
      polygonCount_(polygonCount), portals_(kPortalSlots) {
    query_->init(mesh_, 2048);
    filter_->setIncludeFlags(0xffff);
    filter_->setExcludeFlags(0);
    BuildLeafGrid();
}

void NavMeshData::BuildLeafGrid() {
    grid_ = LeafGrid{};
    const dtNavMesh* nav = mesh_;
    const dtMeshTile* only = nullptr;
    for (int i = 0; i < nav->getMaxTiles(); ++i) {
        const dtMeshTile* t = nav->getTile(i);
        if (!t || !t->header) continue;
        if (only) return;  // several tiles: Detour finds them
        only = t;
    }
    if (!only || !only->bvTree || only->header->bvNodeCount <= 0) return;
    const dtMeshHeader& h = *only->header;
    unsigned int reach[2] = {0, 0};
    for (int n = 0; n < h.bvNodeCount; ++n) {
        const dtBVNode& node = only->bvTree[n];
        if (node.i < 0) continue;
        Leaf leaf{};
        std::copy_n(node.bmin, 3, leaf.qmin);
        std::copy_n(node.bmax, 3, leaf.qmax);
        leaf.poly = (unsigned int)node.i;
        leaf.lo[0] = leaf.lo[1] = FLT_MAX;
        leaf.hi[0] = leaf.hi[1] = -FLT_MAX;
        auto take = [&](const float* v) {
            leaf.lo[0] = std::min(leaf.lo[0], v[0]);
            leaf.hi[0] = std::max(leaf.hi[0], v[0]);
            leaf.lo[1] = std::min(leaf.lo[1], v[2]);
            leaf.hi[1] = std::max(leaf.hi[1], v[2]);
        };
        const dtPoly& poly = only->polys[node.i];
        for (int v = 0; v < poly.vertCount; ++v) take(&only->verts[poly.verts[v] * 3]);
        if (poly.getType() != DT_POLYTYPE_OFFMESH_CONNECTION && node.i < h.detailMeshCount) {
            const dtPolyDetail& d = only->detailMeshes[node.i];
            for (unsigned int v = 0; v < d.vertCount; ++v) take(&only->detailVerts[(d.vertBase + v) * 3]);
        }
        leaf.pad = 1e-3f + 1e-5f * std::max({std::fabs(leaf.lo[0]), std::fabs(leaf.hi[0]), std::fabs(leaf.lo[1]), std::fabs(leaf.hi[1])});
        grid_.leaves.push_back(leaf);
        reach[0] = std::max(reach[0], (unsigned int)leaf.qmax[0]);
        reach[1] = std::max(reach[1], (unsigned int)leaf.qmax[2]);
    }
    int shift = 0;
    while ((std::max(reach[0], reach[1]) >> shift) >= 64) ++shift;
    grid_.cellShift = shift;
    grid_.cellsX = int(reach[0] >> shift) + 1;
    grid_.cellsZ = int(reach[1] >> shift) + 1;
    const size_t cells = size_t(grid_.cellsX) * size_t(grid_.cellsZ);
    std::vector<unsigned int> count(cells + 1, 0);
    for (Leaf& l : grid_.leaves) {
        l.cells[0] = (unsigned short)(l.qmin[0] >> shift);
        l.cells[1] = (unsigned short)(l.qmax[0] >> shift);
        l.cells[2] = (unsigned short)(l.qmin[2] >> shift);
        l.cells[3] = (unsigned short)(l.qmax[2] >> shift);
    }
    auto each = [&](const Leaf& l, auto&& fn) {
        for (int z = l.cells[2]; z <= l.cells[3]; ++z)
            for (int x = l.cells[0]; x <= l.cells[1]; ++x) fn(size_t(z) * size_t(grid_.cellsX) + size_t(x));
    };
    for (const Leaf& l : grid_.leaves) each(l, [&](size_t c) { ++count[c + 1]; });
    for (size_t c = 0; c < cells; ++c) count[c + 1] += count[c];
    grid_.cellStart = count;
    grid_.cellLeaves.resize(count[cells]);
    for (unsigned int i = 0; i < grid_.leaves.size(); ++i) each(grid_.leaves[i], [&](size_t c) { grid_.cellLeaves[count[c]++] = i; });
    grid_.base = nav->getPolyRefBase(only);
    grid_.tile = only;
}

// Detour's polygon query on a single tile, made from the grid: the leaves whose quantized boxes
// meet the quantized query box (clamped to the tile as Detour clamps it), in the tree's order,
// each scored as the nearest-polygon search scores it. A leaf whose polygon lies wholly farther
// off in the ground plan than the best score so far cannot win and is not measured.
unsigned int NavMeshData::NearestFromGrid(const float* center, const float* extents, float* nearest) const {
    const auto* tile = static_cast<const dtMeshTile*>(grid_.tile);
    const dtMeshHeader& h = *tile->header;
    float qmin[3], qmax[3];
    dtVsub(qmin, center, extents);
    dtVadd(qmax, center, extents);
    int minx, miny, maxx, maxy;
    mesh_->calcTileLoc(qmin, &minx, &miny);
    mesh_->calcTileLoc(qmax, &maxx, &maxy);
    if (h.x < minx || h.x > maxx || h.y < miny || h.y > maxy) return 0;
    const float* tbmin = h.bmin;
    const float* tbmax = h.bmax;
    const float qfac = h.bvQuantFactor;
    unsigned short bmin[3], bmax[3];
    for (int k = 0; k < 3; ++k) {
        const float lo = dtClamp(qmin[k], tbmin[k], tbmax[k]) - tbmin[k];
        const float hi = dtClamp(qmax[k], tbmin[k], tbmax[k]) - tbmin[k];
        bmin[k] = (unsigned short)(qfac * lo) & 0xfffe;
        bmax[k] = (unsigned short)(qfac * hi + 1) | 1;
    }
    const int shift = grid_.cellShift;
    const int x0 = std::min(bmin[0] >> shift, grid_.cellsX - 1), x1 = std::min(bmax[0] >> shift, grid_.cellsX - 1);
    const int z0 = std::min(bmin[2] >> shift, grid_.cellsZ - 1), z1 = std::min(bmax[2] >> shift, grid_.cellsZ - 1);
    // Each leaf is met once: in the centre's cell if it covers it (looked at first, so a close
    // answer comes early and bounds the rest), else in the first cell of the range it covers.
    const int cx = std::clamp(int(bmin[0] + bmax[0]) >> (shift + 1), x0, x1);
    const int cz = std::clamp(int(bmin[2] + bmax[2]) >> (shift + 1), z0, z1);
    const float centerPad = 1e-5f * std::max(std::fabs(center[0]), std::fabs(center[2]));
    // The answer is Detour's: of the polygons scoring least, the first in the tree's order. So a
    // leaf is measured only if it could score less than the best so far, or as little and come
    // before it.
    float best = FLT_MAX;
    unsigned int bestLeaf = ~0u;
    dtPolyRef bestRef = 0;
    auto visit = [&](int x, int z) {
        const bool home = x == cx && z == cz;
        const size_t c = size_t(z) * size_t(grid_.cellsX) + size_t(x);
        for (unsigned int k = grid_.cellStart[c]; k < grid_.cellStart[c + 1]; ++k) {
            const unsigned int i = grid_.cellLeaves[k];
            const Leaf& leaf = grid_.leaves[i];
            if (!home) {
                const bool coversHome = leaf.cells[0] <= cx && cx <= leaf.cells[1] && leaf.cells[2] <= cz && cz <= leaf.cells[3];
                if (coversHome || std::max(int(leaf.cells[0]), x0) != x || std::max(int(leaf.cells[2]), z0) != z) continue;
            }
            if (!dtOverlapQuantBounds(bmin, bmax, leaf.qmin, leaf.qmax)) continue;
            // Detour's own filter test (its flags in, none out); the filter is the plain one.
            const unsigned short flags = tile->polys[leaf.poly].flags;
            if ((flags & filter_->getIncludeFlags()) == 0 || (flags & filter_->getExcludeFlags()) != 0) continue;
            // Outside the polygon's ground plan by more than rounding: it is not under the point,
            // and its nearest point (on its edge) is at least this far.
            const float pad = leaf.pad + centerPad;
            const float dx = std::max(0.f, std::max(leaf.lo[0] - center[0], center[0] - leaf.hi[0]) - pad);
            const float dz = std::max(0.f, std::max(leaf.lo[1] - center[2], center[2] - leaf.hi[1]) - pad);
            const float bound = dx * dx + dz * dz;
            if (bound > best || (bound == best && i > bestLeaf)) continue;
            const dtPolyRef ref = grid_.base | (dtPolyRef)leaf.poly;
            float closest[3];
            bool over = false;
            query_->closestPointOnPoly(ref, center, closest, &over);
            float diff[3];
            dtVsub(diff, center, closest);
            float d;
            if (over) {
                d = dtAbs(diff[1]) - h.walkableClimb;
                d = d > 0 ? d * d : 0;
            } else {
                d = dtVlenSqr(diff);
            }
            if (d < best || (bestRef && d == best && i < bestLeaf)) {
                dtVcopy(nearest, closest);
                best = d;
                bestLeaf = i;
                bestRef = ref;
            }
        }
    };
    visit(cx, cz);
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x)
            if (x != cx || z != cz) visit(x, z);
    return bestRef;
}

unsigned int NavMeshData::NearestFromDetour(const float* center, const float* extents, float* nearest) const {
    NearestPolygon nearestPolygon(*query_, center);
    if (dtStatusFailed(query_->queryPolygons(center, extents, filter_.get(), &nearestPolygon))) return 0;
    const dtPolyRef ref = nearestPolygon.ref();
    if (ref) dtVcopy(nearest, nearestPolygon.point());
    return ref;
}

NavMeshData::~NavMeshData() {
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
}

unsigned int NavMeshData::FindNearest(const Vector3& pos, const Vector3& extents, Vector3& nearest) const {
    LibraryTime::Scope detour(LibraryTime::Detour);  // mostly Detour's own work
    float p[3] = {pos.x, pos.y, pos.z}, e[3] = {extents.x, extents.y, extents.z}, out[3] = {0, 0, 0};
    // Detour refuses a point or a box that is not finite.
    if (!dtVisfinite(p) || !dtVisfinite(e)) return 0;
    const dtPolyRef ref = grid_.tile ? NearestFromGrid(p, e, out) : NearestFromDetour(p, e, out);
    if (!ref) return 0;
    nearest = {out[0], out[1], out[2]};
    return ref;
}

// The portal as Detour's getPortalPoints makes it: the link from `from` that leads to `to`, the
// ends of its edge, narrowed to the link's share of the edge on a tile border.
NavMeshData::PortalKind NavMeshData::Portal(unsigned int from, unsigned int to, float* left, float* right) const {
    PortalEntry& e = portals_[((from * 2654435761u) ^ (to * 40503u)) % kPortalSlots];
    if (e.from != from || e.to != to || !from) {
        e = PortalEntry{};
        e.kind = PortalKind::NoPortal;
        const dtMeshTile *fromTile = nullptr, *toTile = nullptr;
        const dtPoly *fromPoly = nullptr, *toPoly = nullptr;
        if (dtStatusSucceed(mesh_->getTileAndPolyByRef(from, &fromTile, &fromPoly)) &&
            dtStatusSucceed(mesh_->getTileAndPolyByRef(to, &toTile, &toPoly))) {
            const dtLink* link = nullptr;
            for (unsigned int i = fromPoly->firstLink; i != DT_NULL_LINK; i = fromTile->links[i].next)
                if (fromTile->links[i].ref == to) {
                    link = &fromTile->links[i];
                    break;
                }
            if (fromPoly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION || toPoly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
                e.kind = PortalKind::OffMesh;
            else if (link) {
                const float* v0 = &fromTile->verts[fromPoly->verts[link->edge] * 3];
                const float* v1 = &fromTile->verts[fromPoly->verts[(link->edge + 1) % int(fromPoly->vertCount)] * 3];
                dtVcopy(e.left, v0);
                dtVcopy(e.right, v1);
                if (link->side != 0xff && (link->bmin != 0 || link->bmax != 255)) {
                    const float s = 1.0f / 255.0f;
                    dtVlerp(e.left, v0, v1, link->bmin * s);
                    dtVlerp(e.right, v0, v1, link->bmax * s);
                }
                e.kind = PortalKind::Found;
            }
        }
        e.from = from;
        e.to = to;
    }
    dtVcopy(left, e.left);
    dtVcopy(right, e.right);
    return e.kind;
}

// ---------------------------------------------------------------------------------------------

NavMeshSystem& NavMeshSystem::Of(World& world) {
    if (auto* s = world.GetSystem<NavMeshSystem>()) return *s;
    auto s = std::make_unique<NavMeshSystem>();
    NavMeshSystem& ref = *s;
    world.AddSystem(std::move(s));
    return ref;
}

void NavMeshSystem::Add(std::string name, std::shared_ptr<NavMeshData> data) {
    if (!data) {
        Debug::LogError(Concat("NavMesh::Add '", name, "': no mesh (the bake failed)"));
        return;
    }
    for (Entry& e : meshes_)
        if (e.name == name) {
            if (active_ == e.data) active_ = data;
            e.data = std::move(data);
            return;
        }
    meshes_.push_back({std::move(name), std::move(data)});
    if (!active_) {
        active_ = meshes_.back().data;
        activeName_ = meshes_.back().name;
    }
}

void NavMeshSystem::Remove(std::string_view name) {
    for (size_t i = 0; i < meshes_.size(); ++i)
        if (meshes_[i].name == name) {
            if (active_ == meshes_[i].data) {
                active_.reset();
                activeName_.clear();
            }
            meshes_.erase(meshes_.begin() + long(i));
            return;
        }
}

bool NavMeshSystem::SetActive(std::string_view name) {
    for (Entry& e : meshes_)
        if (e.name == name) {
            active_ = e.data;
            activeName_ = e.name;
            return true;
        }
    Debug::LogError(Concat("NavMesh::SetActive: no navigation mesh named '", name, "'"));
    return false;
}

// ---------------------------------------------------------------------------------------------

void NavMesh::Add(std::string name, std::shared_ptr<NavMeshData> data) {
    if (World* w = World::Current()) NavMeshSystem::Of(*w).Add(std::move(name), std::move(data));
}

void NavMesh::Remove(std::string_view name) {
    if (World* w = World::Current()) NavMeshSystem::Of(*w).Remove(name);
}

bool NavMesh::SetActive(std::string_view name) {
    World* w = World::Current();
    return w && NavMeshSystem::Of(*w).SetActive(name);
}

NavMeshData* NavMesh::Active() {
    World* w = World::Current();
    if (!w) return nullptr;
    auto* s = w->GetSystem<NavMeshSystem>();
    return s ? s->active() : nullptr;
}

bool NavMesh::SamplePosition(const Vector3& pos, NavMeshHit& hit, float maxDistance) {
    LibraryTime::Scope detour(LibraryTime::Detour);  // mostly Detour's own work
    hit = {};
    NavMeshData* m = Active();
    if (!m || !(maxDistance > 0.f)) return false;
    Vector3 nearest;
    if (!m->FindNearest(pos, Vector3(maxDistance), nearest)) return false;
    float d = glm::length(nearest - pos);
    if (d > maxDistance) return false;
    hit = {nearest, d, true};
    return true;
}

bool NavMesh::CalculatePath(const Vector3& from, const Vector3& to, NavMeshPath& path) {
    LibraryTime::Scope detour(LibraryTime::Detour);  // mostly Detour's own work
    path.corners.clear();
    path.complete = false;
    NavMeshData* m = Active();
    if (!m) return false;
    const NavMeshBuildSettings& s = m->settings();
    Vector3 ext(s.agentRadius * 2.f + 1.f, s.agentHeight * 2.f + 1.f, s.agentRadius * 2.f + 1.f);
    Vector3 a, b;
    dtPolyRef ra = m->FindNearest(from, ext, a), rb = m->FindNearest(to, ext, b);
    if (!ra || !rb) return false;
    dtPolyRef polys[kMaxPath];
    int n = 0;
    dtStatus st = m->query()->findPath(ra, rb, &a.x, &b.x, m->filter(), polys, &n, kMaxPath);
    if (dtStatusFailed(st) || n == 0) return false;
    Vector3 end = b;
    if (polys[n - 1] != rb) m->query()->closestPointOnPoly(polys[n - 1], &b.x, &end.x, nullptr);
    float straight[kMaxPath * 3];
    int ns = 0;
    m->query()->findStraightPath(&a.x, &end.x, polys, n, straight, nullptr, nullptr, &ns, kMaxPath);
    for (int i = 0; i < ns; ++i) path.corners.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
    path.complete = polys[n - 1] == rb;
    return ns > 0;
}

}  // namespace td
