// Two questions an agent puts to its path corridor every refresh, answered without Detour when
// the answer is already known: sliding the corridor's start to where it already stands, and
// whether the polygons ahead are still on the mesh. The corridor ends up exactly as the real
// calls would leave it.
#pragma once

class dtNavMeshQuery;
class dtPathCorridor;
class dtQueryFilter;

namespace td {

class CorridorMemo {
public:
    static constexpr int kMaxLookAhead = 8;

    // corridor.movePosition(to), skipped when it would change nothing.
    void MovePosition(dtPathCorridor& corridor, const float* to, dtNavMeshQuery* query, const dtQueryFilter* filter);
    // corridor.isValid(maxLookAhead), from the last "valid" when it checked the same polygons.
    bool IsValid(dtPathCorridor& corridor, int maxLookAhead, dtNavMeshQuery* query, const dtQueryFilter* filter);
    // How many of those calls were answered from memory (for tests).
    int answered() const { return answered_; }
    // Needed when the mesh changes (the memo holds polygon references).
    void Forget() {
        slid_ = false;
        validCount_ = -1;
    }

private:
    bool SlideChangesNothing(const dtPathCorridor& corridor, const float* to, const dtNavMeshQuery& query) const;

    // What the last successful slide left.
    float slidPos_[3] = {0.f, 0.f, 0.f};
    unsigned int slidFirst_ = 0;
    bool slid_ = false;
    // The polygons the last "valid" answer checked; -1 when there is none.
    unsigned int valid_[kMaxLookAhead] = {};
    int validCount_ = -1;
    int answered_ = 0;
};

}  // namespace td
