/*
 * Steers one agent along the active navigation mesh without moving it. Each public query first
 * calls Refresh, which does the work at most once per frame unless the agent moved, the active
 * mesh changed or the destination was set or cleared. Refresh finds the polygon under the agent,
 * then slides the existing corridor or has Plan make a new one, and turns the first corner into a
 * velocity. Polygon and corner answers are cached between refreshes, so a standing agent with a
 * still goal costs little.
 */
#include "engine/nav/nav_mesh_agent.h"

#include <algorithm>

#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourPathCorridor.h>

#include "engine/core/library_time.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/nav/corner_search.h"
#include "engine/nav/nav_mesh.h"

namespace td {

namespace {
constexpr int kMaxPath = 256;
constexpr int kMaxCorners = 8;
// A goal that moves less than this slides the corridor's end; farther, a fresh plan.
constexpr float kReplanDistance = 3.f;

// The header keeps polygon refs as plain unsigned int so it needs no Detour include; a Detour
// built with 64-bit refs must fail here.
static_assert(sizeof(dtPolyRef) == sizeof(unsigned int));
static_assert(kMaxPath == 256 && kMaxCorners == 8, "the agent's corner search holds this many");

float Flat(const Vector3& a, const Vector3& b) { return glm::length(Vector2(a.x - b.x, a.z - b.z)); }
}  // namespace

// Compares floats exactly, since reuse is sound only for identical input. The counts are compared
// before the paths, so the path comparison stays within the stored entries.
bool NavMeshAgent::CornerSearch::Matches(const dtPathCorridor& c, float cutRange) const {
    const int count = c.getPathCount();
    return known && count == pathCount && cutRange == range && std::equal(pos, pos + 3, c.getPos()) &&
           std::equal(target, target + 3, c.getTarget()) && std::equal(path, path + count, c.getPath());
}

// The corners, flags and count are not copied here: Refresh has the search write them straight
// into seen_.
void NavMeshAgent::CornerSearch::Keep(const dtPathCorridor& c, float cutRange) {
    known = true;
    range = cutRange;
    pathCount = c.getPathCount();
    std::copy_n(c.getPos(), 3, pos);
    std::copy_n(c.getTarget(), 3, target);
    std::copy_n(c.getPath(), pathCount, path);
}

// init allocates the corridor's path buffer, so it must come before any reset or setCorridor.
NavMeshAgent::NavMeshAgent() : corridor_(std::make_unique<dtPathCorridor>()) { corridor_->init(kMaxPath); }

// Defined here, where dtPathCorridor is a complete type, as the unique_ptr needs to delete it.
NavMeshAgent::~NavMeshAgent() = default;

bool NavMeshAgent::SetDestination(const Vector3& target) {
    target_ = target;
    hasDestination_ = true;
    dirty_ = true;
    Refresh();
    return onMesh_ && hasCorridor_;
}

// Clearing hasDestination_ matters as much as dropping the corridor: otherwise the next Refresh
// would see no corridor and plan again.
void NavMeshAgent::ResetPath() {
    hasDestination_ = false;
    hasCorridor_ = false;
    desired_ = Vector3(0.f);
    dirty_ = true;
}

bool NavMeshAgent::isOnNavMesh() {
    Refresh();
    return onMesh_;
}

bool NavMeshAgent::hasPath() {
    Refresh();
    return hasCorridor_;
}

Vector3 NavMeshAgent::desiredVelocity() {
    Refresh();
    return desired_;
}

Vector3 NavMeshAgent::steeringTarget() {
    Refresh();
    return hasCorridor_ ? corner_ : transform().position();
}

float NavMeshAgent::remainingDistance() {
    LibraryTime::Scope detour(LibraryTime::Detour);  // mostly Detour's own work
    Refresh();
    if (!hasCorridor_) return 0.f;
    float corners[kMaxCorners * 3];
    unsigned char flags[kMaxCorners];
    dtPolyRef polys[kMaxCorners];
    int n = FindCorridorCorners(*mesh_, *corridor_, corners, flags, polys, kMaxCorners);
    float d = 0.f;
    Vector3 from(corridor_->getPos()[0], corridor_->getPos()[1], corridor_->getPos()[2]);
    // Sums 3D legs from the corridor's position: from (0,0,0) through (3,0,4) to (3,0,10) gives 5
    // + 6 = 11. At most kMaxCorners legs are counted.
    for (int i = 0; i < n; ++i) {
        Vector3 c(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]);
        d += glm::length(c - from);
        from = c;
    }
    return d;
}

int NavMeshAgent::GetCorners(std::vector<Vector3>& out, int max) {
    LibraryTime::Scope detour(LibraryTime::Detour);  // mostly Detour's own work
    out.clear();
    Refresh();
    if (!hasCorridor_) return 0;
    max = Mathf::Clamp(max, 0, kMaxCorners);
    float corners[kMaxCorners * 3];
    unsigned char flags[kMaxCorners];
    dtPolyRef polys[kMaxCorners];
    int n = FindCorridorCorners(*mesh_, *corridor_, corners, flags, polys, max);
    for (int i = 0; i < n; ++i) out.emplace_back(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]);
    return n;
}

bool NavMeshAgent::Plan(unsigned int startRef, const Vector3& start) {
    hasCorridor_ = false;
    // Counted before anything can fail, so unsuccessful attempts are included.
    ++planCount_;
    // Half sizes of the box searched round the target: radius 0.5 and height 2 give (2, 4, 2).
    Vector3 ext(std::max(radius, 1.f) * 2.f, std::max(height, 1.f) * 2.f, std::max(radius, 1.f) * 2.f);
    Vector3 end;
    dtPolyRef endRef = mesh_->FindNearest(target_, ext, end);
    if (!endRef) return false;
    dtPolyRef path[kMaxPath];
    int n = 0;
    if (dtStatusFailed(mesh_->query()->findPath(startRef, endRef, &start.x, &end.x, mesh_->filter(), path, &n, kMaxPath)) ||
        n == 0)
        return false;
    // Out of reach: go to the nearest reachable point.
    if (path[n - 1] != endRef) mesh_->query()->closestPointOnPoly(path[n - 1], &end.x, &end.x, nullptr);
    // reset places the corridor's start; setCorridor then sets only the target and the polygons,
    // so both are needed, in this order.
    corridor_->reset(startRef, &start.x);
    corridor_->setCorridor(&end.x, path, n);
    // Keeps the target as requested, not the snapped end, so an unreachable goal that stands still
    // does not look moved at the next refresh.
    plannedTarget_ = target_;
    hasCorridor_ = true;
    return true;
}

void NavMeshAgent::Refresh() {
    LibraryTime::Scope detour(LibraryTime::Detour);  // mostly Detour's own work
    NavMeshData* mesh = NavMesh::Active();
    // Polygon refs belong to one mesh, so a switch drops the corridor and both caches.
    if (mesh != mesh_) {
        mesh_ = mesh;
        hasCorridor_ = false;
        nearestKnown_ = false;
        seen_.known = false;
        dirty_ = true;
    }
    Vector3 pos = transform().position();
    int64_t frame = Time::frameCount;
    if (!dirty_ && frame == refreshedFrame_ && pos == lastPos_) return;
    refreshedFrame_ = frame;
    lastPos_ = pos;
    dirty_ = false;
    // Cleared first, so every early return below leaves the agent asked to stand still.
    desired_ = Vector3(0.f);
    if (!mesh_) {
        onMesh_ = false;
        hasCorridor_ = false;
        return;
    }
    // On the mesh: a polygon under (or close beside) the agent, within its size.
    float reach = std::max(radius, 0.5f) + 0.5f;
    const Vector3 extents(reach, std::max(height, 1.f) + 0.5f, reach);
    // A new destination in the same frame asks from the same spot: the mesh gives the same answer.
    if (!nearestKnown_ || pos != nearestFrom_ || extents != nearestExtents_) {
        nearestRef_ = mesh_->FindNearest(pos, extents, nearest_);
        nearestFrom_ = pos;
        nearestExtents_ = extents;
        nearestKnown_ = true;
    }
    const dtPolyRef ref = nearestRef_;
    const Vector3 nearest = nearest_;
    // The search box reaches further at its corners than along its sides. With reach 1, a point
    // 0.9 off in both x and z is 1.27 away and is rejected.
    onMesh_ = ref != 0 && Flat(nearest, pos) <= reach;
    if (!onMesh_ || !hasDestination_) {
        if (!onMesh_) hasCorridor_ = false;
        return;
    }

    bool replan = !hasCorridor_;
    if (!replan) {
        // Follow: slide the corridor's start; leaving it means a fresh plan.
        corridor_->movePosition(&nearest.x, mesh_->query(), mesh_->filter());
        // movePosition slides along the surface and may stop short of the agent; a gap wider than
        // the radius (at least 0.5) means the corridor no longer fits.
        Vector3 cp(corridor_->getPos()[0], corridor_->getPos()[1], corridor_->getPos()[2]);
        if (Flat(cp, nearest) > std::max(radius, 0.5f)) replan = true;
    }
    if (!replan && target_ != plannedTarget_) {
        // Measured from the last accepted target, which each slide updates, so a goal moving 2
        // units per refresh keeps sliding. Height is ignored.
        if (Flat(target_, plannedTarget_) > kReplanDistance) replan = true;
        else {
            Vector3 t = target_;
            corridor_->moveTargetPosition(&t.x, mesh_->query(), mesh_->filter());
            plannedTarget_ = target_;
        }
    }
    // On failure hasCorridor_ stays false, so the next full refresh tries again.
    if (replan && !Plan(ref, nearest)) return;

    float* corners = seen_.corners;
    unsigned char* flags = seen_.flags;
    int n = seen_.n;
    const float range = 30.f * std::max(radius, 0.5f);
    // A corridor left exactly as the last corner search found it (a goal standing still, asked
    // again from the same spot) gives the same corners, and the cut that changed nothing then
    // changes nothing now.
    if (!seen_.Matches(*corridor_, range)) {
        dtPolyRef polys[kMaxCorners];
        n = FindCorridorCorners(*mesh_, *corridor_, corners, flags, polys, kMaxCorners);
        bool cut = false;
        if (n > 1) {
            // Cut corners the agent can already see past. The corners follow from the corridor
            // alone, so they are looked for again only when that cut changed it.
            const int before = corridor_->getPathCount();
            // seen_.path serves as scratch space here; afterwards the entry is either marked
            // unknown or rewritten by Keep.
            std::copy_n(corridor_->getPath(), before, seen_.path);
            // Aims at the second corner, hence index 3 and the n > 1 test.
            corridor_->optimizePathVisibility(&corners[3], range, mesh_->query(), mesh_->filter());
            cut = corridor_->getPathCount() != before || !std::equal(seen_.path, seen_.path + before, corridor_->getPath());
            if (cut) n = FindCorridorCorners(*mesh_, *corridor_, corners, flags, polys, kMaxCorners);
        }
        seen_.n = n;
        // After a cut another one may still be possible, so the next refresh must search again.
        if (cut) seen_.known = false;
        else seen_.Keep(*corridor_, range);
    }
    if (n == 0) return;
    corner_ = Vector3(corners[0], corners[1], corners[2]);
    // Flattened before measuring, so a height difference neither tilts the heading nor delays
    // arrival.
    Vector3 to = corner_ - nearest;
    to.y = 0.f;
    // A lone corner counts as the goal only with the end flag. Arriving keeps the corridor, so
    // hasPath stays true while the velocity is zero.
    bool last = n == 1 && (flags[0] & DT_STRAIGHTPATH_END);
    float dist = glm::length(to);
    if (last && dist <= std::max(stoppingDistance, 0.05f)) return;  // arrived
    desired_ = Vec3::Normalized(to) * speed;
}

}  // namespace td
