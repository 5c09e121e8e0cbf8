#include "engine/nav/corner_search.h"

#include <cstring>

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourPathCorridor.h>

#include "engine/nav/nav_mesh.h"

namespace td {

namespace {

static_assert(sizeof(dtPolyRef) == sizeof(unsigned int));

// Where Detour's boundary clamp puts `pos` for polygon `ref`. Inside the polygon (the same
// crossing test the clamp makes) the point stays as it is; outside, the clamp itself runs.
bool ClampToPolygon(const dtNavMeshQuery& query, dtPolyRef ref, const float* pos, float* out) {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(query.getAttachedNavMesh()->getTileAndPolyByRef(ref, &tile, &poly))) return false;
    float verts[DT_VERTS_PER_POLYGON * 3];
    const int nv = poly->vertCount;
    for (int i = 0; i < nv; ++i) dtVcopy(&verts[i * 3], &tile->verts[poly->verts[i] * 3]);
    if (dtPointInPolygon(pos, verts, nv)) {
        dtVcopy(out, pos);
        return true;
    }
    return dtStatusSucceed(query.closestPointOnPolyBoundary(ref, pos, out));
}

// A corner joins the path, or updates the last one when it stands on it. False once the path is
// full or has reached its end.
bool Append(const float* pos, unsigned char flag, dtPolyRef ref, float* verts, unsigned char* flags, dtPolyRef* refs,
            int& count, int max) {
    if (count > 0 && dtVequal(&verts[(count - 1) * 3], pos)) {
        flags[count - 1] = flag;
        refs[count - 1] = ref;
        return true;
    }
    dtVcopy(&verts[count * 3], pos);
    flags[count] = flag;
    refs[count] = ref;
    ++count;
    return count < max && flag != DT_STRAIGHTPATH_END;
}

enum class Pull { Done, OffMesh };

// Detour's string pulling (findStraightPath without crossings), step for step.
Pull StraightPath(const NavMeshData& mesh, const float* startPos, const float* endPos, const dtPolyRef* path,
                  int pathSize, float* verts, unsigned char* flags, dtPolyRef* refs, int& count, int max) {
    count = 0;
    const dtNavMeshQuery& query = *mesh.query();
    if (!dtVisfinite(startPos) || !dtVisfinite(endPos) || pathSize <= 0 || !path[0] || max <= 0) return Pull::Done;
    float start[3], end[3];
    if (!ClampToPolygon(query, path[0], startPos, start)) return Pull::Done;
    if (!ClampToPolygon(query, path[pathSize - 1], endPos, end)) return Pull::Done;
    if (!Append(start, DT_STRAIGHTPATH_START, path[0], verts, flags, refs, count, max)) return Pull::Done;

    if (pathSize > 1) {
        float apex[3], portalLeft[3], portalRight[3];
        dtVcopy(apex, start);
        dtVcopy(portalLeft, apex);
        dtVcopy(portalRight, apex);
        int apexIndex = 0, leftIndex = 0, rightIndex = 0;
        dtPolyRef leftRef = path[0], rightRef = path[0];
        // The funnel closed over one side: that side's corner becomes the apex and a corner of the
        // path, and the walk goes on from the portal after it. False once the path is done.
        auto newApex = [&](const float* corner, int cornerIndex, dtPolyRef cornerRef, int& i) {
            dtVcopy(apex, corner);
            apexIndex = cornerIndex;
            if (!Append(apex, cornerRef ? 0 : DT_STRAIGHTPATH_END, cornerRef, verts, flags, refs, count, max))
                return false;
            dtVcopy(portalLeft, apex);
            dtVcopy(portalRight, apex);
            leftIndex = rightIndex = apexIndex;
            i = apexIndex;
            return true;
        };

        for (int i = 0; i < pathSize; ++i) {
            float left[3], right[3];
            if (i + 1 < pathSize) {
                const NavMeshData::PortalKind kind = mesh.Portal(path[i], path[i + 1], left, right);
                if (kind == NavMeshData::PortalKind::OffMesh) return Pull::OffMesh;
                if (kind == NavMeshData::PortalKind::NoPortal) {
                    // The next polygon is gone: end on this one with what was found so far.
                    if (!ClampToPolygon(query, path[i], endPos, end)) return Pull::Done;
                    Append(end, 0, path[i], verts, flags, refs, count, max);
                    return Pull::Done;
                }
                // Starting right on the first portal: go on to the next.
                float t;
                if (i == 0 && dtDistancePtSegSqr2D(apex, left, right, t) < dtSqr(0.001f)) continue;
            } else {
                dtVcopy(left, end);
                dtVcopy(right, end);
            }

            if (dtTriArea2D(apex, portalRight, right) <= 0.0f) {
                if (dtVequal(apex, portalRight) || dtTriArea2D(apex, portalLeft, right) > 0.0f) {
                    dtVcopy(portalRight, right);
                    rightRef = i + 1 < pathSize ? path[i + 1] : 0;
                    rightIndex = i;
                } else {
                    if (!newApex(portalLeft, leftIndex, leftRef, i)) return Pull::Done;
                    continue;
                }
            }

            if (dtTriArea2D(apex, portalLeft, left) >= 0.0f) {
                if (dtVequal(apex, portalLeft) || dtTriArea2D(apex, portalRight, left) < 0.0f) {
                    dtVcopy(portalLeft, left);
                    leftRef = i + 1 < pathSize ? path[i + 1] : 0;
                    leftIndex = i;
                } else {
                    if (!newApex(portalRight, rightIndex, rightRef, i)) return Pull::Done;
                    continue;
                }
            }
        }
    }
    Append(end, DT_STRAIGHTPATH_END, 0, verts, flags, refs, count, max);
    return Pull::Done;
}

}  // namespace

int FindCorridorCorners(const NavMeshData& mesh, dtPathCorridor& corridor, float* corners, unsigned char* flags,
                        unsigned int* polys, int maxCorners) {
    const float* pos = corridor.getPos();
    int n = 0;
    if (StraightPath(mesh, pos, corridor.getTarget(), corridor.getPath(), corridor.getPathCount(), corners, flags, polys,
                     n, maxCorners) == Pull::OffMesh)
        return corridor.findCorners(corners, flags, polys, maxCorners, mesh.query(), mesh.filter());

    // As the corridor does: drop leading corners that stand on the start, and stop after an
    // off-mesh link.
    static const float kMinTargetDistance = 0.01f;
    while (n) {
        if ((flags[0] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) || dtVdist2DSqr(&corners[0], pos) > dtSqr(kMinTargetDistance))
            break;
        --n;
        if (n) {
            std::memmove(flags, flags + 1, sizeof(unsigned char) * size_t(n));
            std::memmove(polys, polys + 1, sizeof(unsigned int) * size_t(n));
            std::memmove(corners, corners + 3, sizeof(float) * 3 * size_t(n));
        }
    }
    for (int i = 0; i < n; ++i)
        if (flags[i] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) {
            n = i + 1;
            break;
        }
    return n;
}

}  // namespace td
