// Baked navigation meshes and which one answers. Each world keeps its meshes by name; only the
// active one is used by agents and path queries (one arena at a time).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/world.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace td {

struct NavMeshBuildSettings {
    float agentRadius = 1.f;
    float agentHeight = 1.f;
    float agentClimb = 0.4f;     // highest step the agent walks up
    float agentMaxSlope = 45.f;  // degrees
    float cellSize = 0.3f;
    float cellHeight = 0.2f;
    float regionMinSize = 8.f;
    float regionMergeSize = 20.f;
    float edgeMaxLength = 12.f;
    float edgeMaxError = 1.3f;
    float detailSampleDistance = 6.f;
    float detailSampleMaxError = 1.f;
};

// A Detour mesh and its query object.
class NavMeshData {
public:
    NavMeshData(dtNavMesh* mesh, const NavMeshBuildSettings& settings, int polygonCount);
    ~NavMeshData();
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;

    dtNavMesh* mesh() const { return mesh_; }
    dtNavMeshQuery* query() const { return query_; }
    const dtQueryFilter* filter() const { return filter_.get(); }
    const NavMeshBuildSettings& settings() const { return settings_; }
    int polygonCount() const { return polygonCount_; }

    // Nearest point on the mesh within `extents` (half sizes) of `pos`; 0 when none.
    unsigned int FindNearest(const Vector3& pos, const Vector3& extents, Vector3& nearest) const;

    // The portal (left and right end) from polygon `from` into its neighbour `to`, as Detour's
    // path straightening takes it, kept per pair: the mesh never changes.
    enum class PortalKind { Found, NoPortal, OffMesh };
    PortalKind Portal(unsigned int from, unsigned int to, float* left, float* right) const;

    // A polygon's extent over the ground plan (its corners and detail points) and more than the
    // rounding of a point measured on its edge: how near to a point any of its points can be.
    struct PlanBounds {
        float lo[2], hi[2];  // x, z
        float pad;
    };

private:
    struct PortalEntry {
        unsigned int from = 0, to = 0;  // from == 0: empty
        float left[3], right[3];
        PortalKind kind;
    };
    static constexpr unsigned int kPortalSlots = 4096;

    dtNavMesh* mesh_;
    dtNavMeshQuery* query_;
    std::unique_ptr<dtQueryFilter> filter_;
    NavMeshBuildSettings settings_;
    int polygonCount_;
    mutable std::vector<PortalEntry> portals_;
    // The plan bounds of the polygons of the mesh's one tile, by polygon; none with more tiles.
    const void* boundsTile_ = nullptr;
    std::vector<PlanBounds> bounds_;
};

struct NavMeshHit {
    Vector3 position{0.f};
    float distance = 0.f;
    bool hit = false;
};

struct NavMeshPath {
    std::vector<Vector3> corners;
    bool complete = false;  // reaches the target (not just the nearest reachable point)
};

// The per-world registry behind NavMesh.
class NavMeshSystem final : public WorldSystem {
public:
    static NavMeshSystem& Of(World& world);
    void Add(std::string name, std::shared_ptr<NavMeshData> data);
    void Remove(std::string_view name);
    bool SetActive(std::string_view name);
    NavMeshData* active() const { return active_.get(); }
    const std::string& activeName() const { return activeName_; }

private:
    struct Entry {
        std::string name;
        std::shared_ptr<NavMeshData> data;
    };
    std::vector<Entry> meshes_;
    std::shared_ptr<NavMeshData> active_;
    std::string activeName_;
};

struct NavMesh {
    // Registers a mesh under a name in the current world; the first one added becomes active.
    static void Add(std::string name, std::shared_ptr<NavMeshData> data);
    static void Remove(std::string_view name);
    // Makes the named mesh the one that answers; false (and logged) for an unknown name.
    static bool SetActive(std::string_view name);
    static NavMeshData* Active();
    static bool SamplePosition(const Vector3& pos, NavMeshHit& hit, float maxDistance);
    static bool CalculatePath(const Vector3& from, const Vector3& to, NavMeshPath& path);
};

}  // namespace td
