/*
 * Answers navigation queries on Detour meshes: the nearest point on a mesh, a path between two
 * points, and the portal between neighbouring polygons. A mesh object owns its Detour mesh and
 * query, and works out plan bounds once at construction so that nearest-point searches can skip
 * distant polygons. Each world has a system holding meshes by name, with at most one active. The
 * static functions go through the current world's system to that active mesh, so sampling and path
 * finding fail until one has been added. Path finding snaps both ends to polygons first, then
 * searches the polygon graph, then pulls the result into corners.
 */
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
// Caps both the polygons of a path and its corners. A longer route is cut off here and reported as
// incomplete, since its last polygon is not the goal's.
constexpr int kMaxPath = 256;

// Detour's nearest-polygon choice, made the same way: each polygon the box touches, in the order
// the mesh hands them over, wins only if strictly nearer. A polygon right under the point (within
// the climb height) scores zero, which nothing after it can beat, so the rest are not measured;
// nor is one lying wholly farther off over the ground plan than the best score so far.
class NearestPolygon final : public dtPolyQuery {
public:
    // Keeps references and the raw center pointer, so the query, the point and the bounds must
    // outlive this object.
    NearestPolygon(const dtNavMeshQuery& query, const float* center, const void* boundsTile,
                   const std::vector<NavMeshData::PlanBounds>& bounds)
        : query_(query), center_(center), boundsTile_(boundsTile), bounds_(bounds),
          centerPad_(1e-5f * std::max(std::fabs(center[0]), std::fabs(center[2]))) {}

    // Detour may call this several times in one search, a batch of polygons each time, so the best
    // score carries over between calls.
    void process(const dtMeshTile* tile, dtPoly** polys, dtPolyRef* refs, int count) override {
        // Bounds are indexed by a polygon's place in its tile, so they mean nothing for a tile
        // other than the one they were built from.
        const bool bounded = tile == boundsTile_;
        for (int i = 0; i < count && best_ != 0.f; ++i) {
            if (bounded) {
                // Outside the polygon's plan by more than rounding, the point is not over it and
                // its nearest point (on an edge) is at least this far.
                const NavMeshData::PlanBounds& b = bounds_[size_t(polys[i] - tile->polys)];
                const float pad = b.pad + centerPad_;
                // Gap between the point and the box along x, zero when within it. With lo 10 and
                // the point at 7, dx is just under 3; if dz is 0 the square is about 8.99, and a
                // best score of 4 skips the polygon. The pad shrinks the gap, so rounding cannot
                // skip a polygon that would have won.
                const float dx = std::max(0.f, std::max(b.lo[0] - center_[0], center_[0] - b.hi[0]) - pad);
                const float dz = std::max(0.f, std::max(b.lo[1] - center_[2], center_[2] - b.hi[1]) - pad);
                if (dx * dx + dz * dz >= best_) continue;
            }
            float closest[3];
            bool over = false;
            query_.closestPointOnPoly(refs[i], center_, closest, &over);
            float diff[3];
            dtVsub(diff, center_, closest);
            float d;
            if (over) {
                // Over the polygon only height counts, less the climb. With a climb of 0.5, a
                // point 0.3 above scores 0 and one 2 above scores 2.25, so a polygon whose edge is
                // 1 away beats the latter.
                d = dtAbs(diff[1]) - tile->header->walkableClimb;
                d = d > 0 ? d * d : 0;
            } else {
                d = dtVlenSqr(diff);
            }
            // Strictly less, so on a tie the earlier polygon stays; accepting equals would change
            // the choice from Detour's.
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
    const void* boundsTile_;
    const std::vector<NavMeshData::PlanBounds>& bounds_;
    float centerPad_;
    float best_ = FLT_MAX;
    float point_[3] = {0.f, 0.f, 0.f};
    dtPolyRef ref_ = 0;
};
}  // namespace

// Takes ownership of the mesh; the destructor frees it.
NavMeshData::NavMeshData(dtNavMesh* mesh, const NavMeshBuildSettings& settings, int polygonCount)
    : mesh_(mesh), query_(dtAllocNavMeshQuery()), filter_(std::make_unique<dtQueryFilter>()), settings_(settings),
      polygonCount_(polygonCount), portals_(kPortalSlots) {
    query_->init(mesh_, 2048);
    // Lets through a polygon with at least one flag set. One whose flags are all zero still fails
    // Detour's filter.
    filter_->setIncludeFlags(0xffff);
    filter_->setExcludeFlags(0);
    // Looks for the single tile in use. A second one ends the constructor before bounds are built,
    // as one array indexed by polygon can serve only one tile.
    const dtMeshTile* only = nullptr;
    for (int i = 0; i < mesh_->getMaxTiles(); ++i) {
        const dtMeshTile* t = static_cast<const dtNavMesh*>(mesh_)->getTile(i);
        if (!t || !t->header) continue;
        if (only) return;  // several tiles: every polygon is measured
        only = t;
    }
    if (!only) return;
    bounds_.resize(size_t(only->header->polyCount));
    for (int p = 0; p < only->header->polyCount; ++p) {
        PlanBounds& b = bounds_[size_t(p)];
        // Starts inside out, so the first vertex taken sets both ends.
        b.lo[0] = b.lo[1] = FLT_MAX;
        b.hi[0] = b.hi[1] = -FLT_MAX;
        auto take = [&](const float* v) {
            b.lo[0] = std::min(b.lo[0], v[0]);
            b.hi[0] = std::max(b.hi[0], v[0]);
            b.lo[1] = std::min(b.lo[1], v[2]);
            b.hi[1] = std::max(b.hi[1], v[2]);
        };
        const dtPoly& poly = only->polys[p];
        for (int v = 0; v < poly.vertCount; ++v) take(&only->verts[poly.verts[v] * 3]);
        // The closest point is measured on the detail mesh, so its extra vertices must be in the
        // box too. Off-mesh links have no detail mesh to read.
        if (poly.getType() != DT_POLYTYPE_OFFMESH_CONNECTION && p < only->header->detailMeshCount) {
            const dtPolyDetail& d = only->detailMeshes[p];
            for (unsigned int v = 0; v < d.vertCount; ++v) take(&only->detailVerts[(d.vertBase + v) * 3]);
        }
        // Float rounding grows with the coordinates, and so does the pad: a box from 0 to 100 gets
        // 0.001 + 0.001 = 0.002.
        b.pad = 1e-3f + 1e-5f * std::max({std::fabs(b.lo[0]), std::fabs(b.hi[0]), std::fabs(b.lo[1]), std::fabs(b.hi[1])});
    }
    boundsTile_ = only;
}

NavMeshData::~NavMeshData() {
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
}

// The extents are half sizes, measured from pos each way. Returns 0 when the search fails or no
// polygon is in the box, and then leaves nearest untouched.
unsigned int NavMeshData::FindNearest(const Vector3& pos, const Vector3& extents, Vector3& nearest) const {
    LibraryTime::Scope detour(LibraryTime::Detour);  // mostly Detour's own work
    dtPolyRef ref = 0;
    float p[3] = {pos.x, pos.y, pos.z}, e[3] = {extents.x, extents.y, extents.z}, out[3] = {0, 0, 0};
    NearestPolygon nearestPolygon(*query_, p, boundsTile_, bounds_);
    if (dtStatusFailed(query_->queryPolygons(p, e, filter_.get(), &nearestPolygon))) return 0;
    ref = nearestPolygon.ref();
    if (!ref) return 0;
    dtVcopy(out, nearestPolygon.point());
    nearest = {out[0], out[1], out[2]};
    return ref;
}

// The portal as Detour's getPortalPoints makes it: the link from `from` that leads to `to`, the
// ends of its edge, narrowed to the link's share of the edge on a tile border.
NavMeshData::PortalKind NavMeshData::Portal(unsigned int from, unsigned int to, float* left, float* right) const {
    // Each pair of polygons maps to one slot, and a pair landing on the same slot overwrites the
    // earlier one. That costs a new lookup, never a wrong answer, because both references are
    // compared.
    PortalEntry& e = portals_[((from * 2654435761u) ^ (to * 40503u)) % kPortalSlots];
    if (e.from != from || e.to != to || !from) {
        // Clears the old pair's points first. A NoPortal result is remembered as well, so entries
        // hold good only while the mesh stays unchanged.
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
                // The modulo closes the outline: edge 3 of a four-sided polygon runs from vertex 3
                // back to vertex 0.
                const float* v1 = &fromTile->verts[fromPoly->verts[(link->edge + 1) % int(fromPoly->vertCount)] * 3];
                dtVcopy(e.left, v0);
                dtVcopy(e.right, v1);
                // Side 0xff marks a link within a tile, which uses the whole edge. On a border,
                // bmin and bmax are 255ths of the edge: 51 and 204 on an edge 10 long leave the
                // part from 2 to 8.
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
    // Copied whatever the kind, so callers must check for Found before using the points.
    dtVcopy(left, e.left);
    dtVcopy(right, e.right);
    return e.kind;
}

// ---------------------------------------------------------------------------------------------

NavMeshSystem& NavMeshSystem::Of(World& world) {
    if (auto* s = world.GetSystem<NavMeshSystem>()) return *s;
    auto s = std::make_unique<NavMeshSystem>();
    // Taken before the move; the object stays where it is on the heap when its pointer changes
    // hands.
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
            // Must come before the move below: it compares with the old mesh and copies the new
            // pointer. Otherwise queries would stay on the replaced mesh.
            if (active_ == e.data) active_ = data;
            e.data = std::move(data);
            return;
        }
    meshes_.push_back({std::move(name), std::move(data)});
    // The first mesh becomes active by itself, as does a new name added after the active one was
    // removed.
    if (!active_) {
        active_ = meshes_.back().data;
        activeName_ = meshes_.back().name;
    }
}

void NavMeshSystem::Remove(std::string_view name) {
    for (size_t i = 0; i < meshes_.size(); ++i)
        if (meshes_[i].name == name) {
            // No other mesh takes over, so queries fail until one is made active. An unknown name
            // is ignored.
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
    // The mesh active before stays active.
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
    // Looks the system up without creating it, unlike Add, Remove and SetActive, so asking leaves
    // the world unchanged.
    auto* s = w->GetSystem<NavMeshSystem>();
    return s ? s->active() : nullptr;
}

bool NavMesh::SamplePosition(const Vector3& pos, NavMeshHit& hit, float maxDistance) {
    LibraryTime::Scope detour(LibraryTime::Detour);  // mostly Detour's own work
    hit = {};
    NavMeshData* m = Active();
    // Written as a negation so that NaN is refused along with zero and negative distances.
    if (!m || !(maxDistance > 0.f)) return false;
    Vector3 nearest;
    if (!m->FindNearest(pos, Vector3(maxDistance), nearest)) return false;
    float d = glm::length(nearest - pos);
    // The search box is a cube, whose corners reach past the distance. With a limit of 1, a point
    // 0.8 off in both x and z is about 1.13 away and is refused.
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
    // Half sizes of the snapping box: radius 0.5 and height 2 give 2, 5 and 2.
    Vector3 ext(s.agentRadius * 2.f + 1.f, s.agentHeight * 2.f + 1.f, s.agentRadius * 2.f + 1.f);
    Vector3 a, b;
    dtPolyRef ra = m->FindNearest(from, ext, a), rb = m->FindNearest(to, ext, b);
    if (!ra || !rb) return false;
    dtPolyRef polys[kMaxPath];
    int n = 0;
    dtStatus st = m->query()->findPath(ra, rb, &a.x, &b.x, m->filter(), polys, &n, kMaxPath);
    if (dtStatusFailed(st) || n == 0) return false;
    Vector3 end = b;
    // An unreachable goal still yields a path, to the polygon Detour found closest to it. The end
    // moves onto that polygon so the corners stop there.
    if (polys[n - 1] != rb) m->query()->closestPointOnPoly(polys[n - 1], &b.x, &end.x, nullptr);
    float straight[kMaxPath * 3];
    int ns = 0;
    m->query()->findStraightPath(&a.x, &end.x, polys, n, straight, nullptr, nullptr, &ns, kMaxPath);
    for (int i = 0; i < ns; ++i) path.corners.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
    path.complete = polys[n - 1] == rb;
    // True for a partial path too; callers that need to arrive must check complete.
    return ns > 0;
}

}  // namespace td
