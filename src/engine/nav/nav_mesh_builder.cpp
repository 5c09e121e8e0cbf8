/*
 * Bakes world-space triangles into a one-tile Detour mesh and shares finished meshes within the
 * process. Build packs settings and sources into a byte key, looks it up in a mutex-guarded store
 * and calls Bake only on a miss. Bake checks the input, then voxelises, filters, erodes, outlines
 * and polygonises it with Recast before Detour packs the result. Each stage reads what the one
 * before it left, so their order is fixed. A failure at any stage returns null with a reason in
 * the error string, and is not stored.
 */
#include "engine/nav/nav_mesh_builder.h"

#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>
#include <utility>

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>

#include "engine/core/log.h"

namespace td {

namespace {

// Frees Recast's intermediate results whichever way the build ends.
struct Scratch {
    // Each pointer stays null until its stage allocates it, so an early return frees just the
    // stages reached; Recast's free functions ignore null.
    rcHeightfield* hf = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* cset = nullptr;
    rcPolyMesh* pmesh = nullptr;
    rcPolyMeshDetail* dmesh = nullptr;
    ~Scratch() {
        rcFreeHeightField(hf);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    }
};

// Detour's default query filter passes a polygon only if it shares a flag bit with the filter, so
// a polygon left at 0 cannot be walked.
constexpr unsigned short kWalkFlag = 1;

}  // namespace

void NavMeshBuilder::AddBox(NavMeshSource& s, const Vector3& c, const Vector3& size, const Quaternion& r) {
    // Taken before the corners are pushed, so several boxes can share one source: a second box
    // starts at 8 and its face {0, 4, 6} becomes 8, 12, 14.
    int base = int(s.vertices.size());
    Vector3 h = size * 0.5f;
    // Bits 0, 1 and 2 of i pick the sign of x, y and z: corner 5 is (+x, -y, +z). The face table
    // relies on this numbering.
    for (int i = 0; i < 8; ++i) {
        Vector3 corner((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
        s.vertices.push_back(c + r * corner);
    }
    // Counter-clockwise seen from outside, so the top faces up.
    const int faces[12][3] = {{0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}, {0, 1, 5}, {0, 5, 4},
                              {2, 6, 7}, {2, 7, 3}, {0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}};
    for (auto& f : faces)
        for (int k : f) s.indices.push_back(base + k);
}

std::shared_ptr<NavMeshData> NavMeshBuilder::Build(const std::vector<NavMeshSource>& sources,
                                                   const NavMeshBuildSettings& set) {
    std::string error;
    auto data = Build(sources, set, error);
    if (!data) Debug::LogError("NavMeshBuilder: " + error);
    return data;
}

namespace {

// Every input of a bake, byte for byte.
std::string BakeKey(const std::vector<NavMeshSource>& sources, const NavMeshBuildSettings& set) {
    // Whatever changes a bake must go into the key, or two different bakes would share one mesh. A
    // new build setting therefore needs an entry in this array.
    std::string key;
    auto put = [&key](const void* p, size_t n) { key.append(static_cast<const char*>(p), n); };
    const float settings[] = {set.agentRadius,    set.agentHeight,     set.agentClimb,          set.agentMaxSlope,
                              set.cellSize,       set.cellHeight,      set.regionMinSize,       set.regionMergeSize,
                              set.edgeMaxLength,  set.edgeMaxError,    set.detailSampleDistance, set.detailSampleMaxError};
    put(settings, sizeof settings);
    for (const NavMeshSource& s : sources) {
        // The counts go ahead of the data so that bytes cannot slide from one array or source into
        // the next and still match. One triangle adds 24 + 36 + 12 bytes.
        const uint64_t head[] = {s.walkable ? 1u : 0u, s.vertices.size(), s.indices.size()};
        put(head, sizeof head);
        for (const Vector3& v : s.vertices) put(&v.x, 3 * sizeof(float));
        put(s.indices.data(), s.indices.size() * sizeof(int));
    }
    return key;
}

// The mutex guards both the list and the counter. A hit does not move its entry, so the oldest
// bake is dropped first, even if it was just used; holders of a dropped mesh keep it alive through
// their shared_ptr.
struct BakedMeshes {
    static constexpr size_t kKept = 8;  // three arenas and then some
    std::mutex mutex;
    std::deque<std::pair<std::string, std::shared_ptr<NavMeshData>>> kept;  // newest last
    int bakes = 0;
};

BakedMeshes& Baked() {
    static BakedMeshes b;
    return b;
}

}  // namespace

// Counts the calls to Bake, failed ones included; a mesh found in the store adds nothing.
int NavMeshBuilder::bakeCount() {
    std::lock_guard lock(Baked().mutex);
    return Baked().bakes;
}

std::shared_ptr<NavMeshData> NavMeshBuilder::Build(const std::vector<NavMeshSource>& sources,
                                                   const NavMeshBuildSettings& set, std::string& error) {
    // On a hit the stored mesh is returned and the error string is left as the caller passed it.
    std::string key = BakeKey(sources, set);
    BakedMeshes& baked = Baked();
    {
        std::lock_guard lock(baked.mutex);
        for (auto& [k, mesh] : baked.kept)
            if (k == key) return mesh;
    }
    // Baked outside the lock: loaders of different scenes need not wait for each other.
    std::shared_ptr<NavMeshData> mesh = Bake(sources, set, error);
    std::lock_guard lock(baked.mutex);
    ++baked.bakes;
    if (mesh) {
        // Makes room before adding, so at most eight meshes are held: the ninth pushes out the
        // first.
        if (baked.kept.size() == BakedMeshes::kKept) baked.kept.pop_front();
        baked.kept.emplace_back(std::move(key), mesh);
    }
    return mesh;
}

std::shared_ptr<NavMeshData> NavMeshBuilder::Bake(const std::vector<NavMeshSource>& sources,
                                                  const NavMeshBuildSettings& set, std::string& error) {
    // The negated comparisons turn away NaN as well as out-of-range values, since any comparison
    // with NaN is false.
    if (!(set.cellSize > 0.f) || !(set.cellHeight > 0.f) || !(set.agentHeight > 0.f) || set.agentRadius < 0.f ||
        set.agentClimb < 0.f || !(set.agentMaxSlope >= 0.f && set.agentMaxSlope < 90.f)) {
        error = "bad settings (cell sizes and agent height must be positive, slope 0 to 90 degrees)";
        return nullptr;
    }
    // The box starts inside out so that the first vertex sets both ends. Obstacle vertices count
    // too, which keeps walls inside the grid.
    float bmin[3] = {1e30f, 1e30f, 1e30f}, bmax[3] = {-1e30f, -1e30f, -1e30f};
    bool anyWalkable = false;
    for (const NavMeshSource& s : sources) {
        if (s.indices.size() % 3 != 0) {
            error = "a source's index count is not a multiple of three";
            return nullptr;
        }
        // Recast reads vertices through raw pointers without checking, so a bad index must be
        // stopped here.
        for (int i : s.indices)
            if (i < 0 || size_t(i) >= s.vertices.size()) {
                error = Concat("index ", i, " is outside the ", s.vertices.size(), " vertices");
                return nullptr;
            }
        if (s.walkable && !s.indices.empty()) anyWalkable = true;
        for (const Vector3& v : s.vertices)
            for (int k = 0; k < 3; ++k) {
                bmin[k] = std::min(bmin[k], v[k]);
                bmax[k] = std::max(bmax[k], v[k]);
            }
    }
    if (!anyWalkable) {
        error = "no walkable ground to build a navigation mesh on";
        return nullptr;
    }
    // Leaves headroom over the highest vertex and gives flat ground a box of positive height. A
    // top at 3 with agent height 2 and cell height 0.2 becomes 5.2.
    bmax[1] += set.agentHeight + set.cellHeight;

    rcContext ctx(false);
    const float cs = set.cellSize, ch = set.cellHeight;
    // Height and radius round up and climb rounds down, so the voxel agent is never easier to fit
    // than the real one. Height 2 at cell height 0.3 gives 7 cells, while climb 0.4 gives 1.
    const int walkableHeight = int(std::ceil(set.agentHeight / ch));
    const int walkableClimb = int(std::floor(set.agentClimb / ch));
    const int walkableRadius = int(std::ceil(set.agentRadius / cs));
    int w = 0, h = 0;
    rcCalcGridSize(bmin, bmax, cs, &w, &h);
    // The product is taken in 64 bits because two valid ints can overflow 32. A grid of 4096 x
    // 4096 is just allowed.
    if (w <= 0 || h <= 0 || int64_t(w) * h > 16 * 1024 * 1024) {
        error = Concat("grid of ", w, " x ", h, " cells is empty or too large; raise cellSize");
        return nullptr;
    }
    Scratch sc;
    sc.hf = rcAllocHeightfield();
    if (!sc.hf || !rcCreateHeightfield(&ctx, *sc.hf, w, h, bmin, bmax, cs, ch)) {
        error = "out of memory for the height field";
        return nullptr;
    }
    std::vector<unsigned char> areas;
    for (const NavMeshSource& s : sources) {
        int nt = int(s.indices.size() / 3), nv = int(s.vertices.size());
        // Also keeps the vertices[0] below from touching an empty vector; with indices present,
        // the range check has proved there are vertices.
        if (nt == 0) continue;
        // Obstacle triangles keep the null area: they fill voxels and block, but offer no ground.
        // Walkable sources get the walkable area only where the slope allows it.
        areas.assign(size_t(nt), RC_NULL_AREA);
        const float* verts = &s.vertices[0].x;
        if (s.walkable) rcMarkWalkableTriangles(&ctx, set.agentMaxSlope, verts, nv, s.indices.data(), nt, areas.data());
        rcRasterizeTriangles(&ctx, verts, nv, s.indices.data(), areas.data(), nt, *sc.hf, walkableClimb);
    }
    // The first filter can make low obstacles walkable again, and the next two take away ledges
    // and spots with too little headroom. All must run before the compact field, which takes in
    // walkable spans only.
    rcFilterLowHangingWalkableObstacles(&ctx, walkableClimb, *sc.hf);
    rcFilterLedgeSpans(&ctx, walkableHeight, walkableClimb, *sc.hf);
    rcFilterWalkableLowHeightSpans(&ctx, walkableHeight, *sc.hf);

    sc.chf = rcAllocCompactHeightfield();
    // Erosion comes before the regions so that they cover only places where the agent's centre
    // fits. Region sizes are squared into cell counts: a size of 8 means 64 cells.
    if (!sc.chf || !rcBuildCompactHeightfield(&ctx, walkableHeight, walkableClimb, *sc.hf, *sc.chf) ||
        !rcErodeWalkableArea(&ctx, walkableRadius, *sc.chf) || !rcBuildDistanceField(&ctx, *sc.chf) ||
        !rcBuildRegions(&ctx, *sc.chf, 0, int(set.regionMinSize * set.regionMinSize),
                        int(set.regionMergeSize * set.regionMergeSize))) {
        error = "could not build walkable regions";
        return nullptr;
    }
    sc.cset = rcAllocContourSet();
    // The edge length is turned from world units into cells, 12 at cell size 0.5 giving 24, while
    // the edge error is already in cells.
    if (!sc.cset || !rcBuildContours(&ctx, *sc.chf, set.edgeMaxError, int(set.edgeMaxLength / cs), *sc.cset)) {
        error = "could not trace the walkable outlines";
        return nullptr;
    }
    sc.pmesh = rcAllocPolyMesh();
    // Six is the most vertices Detour accepts in a polygon.
    if (!sc.pmesh || !rcBuildPolyMesh(&ctx, *sc.cset, 6, *sc.pmesh)) {
        error = "could not build polygons";
        return nullptr;
    }
    // Filtering and erosion can remove all ground without any Recast call failing.
    if (sc.pmesh->npolys == 0) {
        error = "no walkable ground left once the agent's size is taken off";
        return nullptr;
    }
    sc.dmesh = rcAllocPolyMeshDetail();
    // A sample distance below 0.9 turns height sampling off; otherwise distance and error are
    // multiples of the cell size and cell height.
    if (!sc.dmesh || !rcBuildPolyMeshDetail(&ctx, *sc.pmesh, *sc.chf, set.detailSampleDistance < 0.9f ? 0.f : cs * set.detailSampleDistance,
                                            ch * set.detailSampleMaxError, *sc.dmesh)) {
        error = "could not build the detail mesh";
        return nullptr;
    }
    for (int i = 0; i < sc.pmesh->npolys; ++i) sc.pmesh->flags[i] = sc.pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    dtNavMeshCreateParams params;
    // Zeroing leaves the tile at grid position 0, 0 with no off-mesh links. The pointers set below
    // borrow Scratch's arrays, which must last until dtCreateNavMeshData has copied them.
    std::memset(&params, 0, sizeof(params));
    params.verts = sc.pmesh->verts;
    params.vertCount = sc.pmesh->nverts;
    params.polys = sc.pmesh->polys;
    params.polyAreas = sc.pmesh->areas;
    params.polyFlags = sc.pmesh->flags;
    params.polyCount = sc.pmesh->npolys;
    params.nvp = sc.pmesh->nvp;
    params.detailMeshes = sc.dmesh->meshes;
    params.detailVerts = sc.dmesh->verts;
    params.detailVertsCount = sc.dmesh->nverts;
    params.detailTris = sc.dmesh->tris;
    params.detailTriCount = sc.dmesh->ntris;
    params.walkableHeight = set.agentHeight;
    params.walkableRadius = set.agentRadius;
    params.walkableClimb = set.agentClimb;
    rcVcopy(params.bmin, sc.pmesh->bmin);
    rcVcopy(params.bmax, sc.pmesh->bmax);
    params.cs = cs;
    params.ch = ch;
    params.buildBvTree = true;
    unsigned char* navData = nullptr;
    int navSize = 0;
    if (!dtCreateNavMeshData(&params, &navData, &navSize)) {
        error = "could not pack the navigation mesh (too many vertices for one tile?)";
        return nullptr;
    }
    dtNavMesh* mesh = dtAllocNavMesh();
    // DT_TILE_FREE_DATA hands navData to the mesh, but only once init succeeds; until then it must
    // be freed here.
    if (!mesh || dtStatusFailed(mesh->init(navData, navSize, DT_TILE_FREE_DATA))) {
        dtFree(navData);
        dtFreeNavMesh(mesh);
        error = "could not load the navigation mesh";
        return nullptr;
    }
    return std::make_shared<NavMeshData>(mesh, set, sc.pmesh->npolys);
}

}  // namespace td
