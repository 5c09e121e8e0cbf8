#include "engine/nav/corridor_memo.h"

#include <algorithm>
#include <cstring>

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourPathCorridor.h>

namespace td {

static_assert(sizeof(dtPolyRef) == sizeof(unsigned int));

// A slide's surface walk stops at once when the point lies inside the start polygon: it goes
// there and visits only that polygon, which leaves the path as it is unless that polygon comes
// again further on; the new height is the polygon's height under the point, which depends on x
// and z alone. So when the last successful slide ended exactly over the point (same x and z, same
// first polygon, nothing moved the corridor since) and the point is inside that polygon, sliding
// again writes back what is there.
bool CorridorMemo::SlideChangesNothing(const dtPathCorridor& corridor, const float* to,
                                       const dtNavMeshQuery& query) const {
    const int n = corridor.getPathCount();
    if (!slid_ || n < 1) return false;
    const float* pos = corridor.getPos();
    const dtPolyRef* path = corridor.getPath();
    const dtPolyRef first = path[0];
    if (first != slidFirst_ || std::memcmp(pos, slidPos_, sizeof slidPos_) != 0) return false;
    if (std::memcmp(&pos[0], &to[0], sizeof(float)) != 0 || std::memcmp(&pos[2], &to[2], sizeof(float)) != 0)
        return false;
    if (std::find(path + 1, path + n, first) != path + n) return false;
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(query.getAttachedNavMesh()->getTileAndPolyByRef(first, &tile, &poly))) return false;
    float verts[DT_VERTS_PER_POLYGON * 3];
    const int nv = poly->vertCount;
    for (int i = 0; i < nv; ++i) dtVcopy(&verts[i * 3], &tile->verts[poly->verts[i] * 3]);
    return dtPointInPolygon(to, verts, nv);
}

void CorridorMemo::MovePosition(dtPathCorridor& corridor, const float* to, dtNavMeshQuery* query,
                                const dtQueryFilter* filter) {
    if (SlideChangesNothing(corridor, to, *query)) {
        ++answered_;
        return;
    }
    slid_ = corridor.movePosition(to, query, filter) && corridor.getPathCount() > 0;
    if (!slid_) return;
    std::memcpy(slidPos_, corridor.getPos(), sizeof slidPos_);
    slidFirst_ = corridor.getPath()[0];
}

// Validity looks only at the first polygons, each on its own against a mesh that never changes
// while it answers, so the same polygons give the same answer.
bool CorridorMemo::IsValid(dtPathCorridor& corridor, int maxLookAhead, dtNavMeshQuery* query,
                           const dtQueryFilter* filter) {
    const int n = std::min(corridor.getPathCount(), maxLookAhead);
    const dtPolyRef* path = corridor.getPath();
    if (maxLookAhead <= kMaxLookAhead && n == validCount_ && std::equal(path, path + n, valid_)) {
        ++answered_;
        return true;
    }
    const bool valid = corridor.isValid(maxLookAhead, query, filter);
    validCount_ = valid && maxLookAhead <= kMaxLookAhead ? n : -1;
    if (validCount_ >= 0) std::copy_n(path, n, valid_);
    return valid;
}

}  // namespace td
