// Bakes a Detour navigation mesh with Recast from world-space triangles: walkable ground, and
// obstacles that only block. CPU only (no world, no GL), so it may run on a loading thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/nav/nav_mesh.h"

namespace td {

struct NavMeshSource {
    std::vector<Vector3> vertices;  // world space
    std::vector<int> indices;       // three per triangle
    bool walkable = true;           // ground; false for walls and props
};

class NavMeshBuilder {
public:
    // Adds a world-space axis-aligned box as twelve triangles (handy for walls and props).
    static void AddBox(NavMeshSource& source, const Vector3& center, const Vector3& size,
                       const Quaternion& rotation = kQuatIdentity);

    // The mesh, or nullptr with `error` set (for example when nothing is walkable). The same
    // sources and settings give the same mesh, so the last few meshes baked are kept and shared
    // (a process that builds the game scene again bakes nothing again).
    static std::shared_ptr<NavMeshData> Build(const std::vector<NavMeshSource>& sources,
                                              const NavMeshBuildSettings& settings, std::string& error);
    // The same, logging a failure.
    static std::shared_ptr<NavMeshData> Build(const std::vector<NavMeshSource>& sources,
                                              const NavMeshBuildSettings& settings = {});
    // How many bakes Recast has actually run in this process.
    static int bakeCount();

private:
    static std::shared_ptr<NavMeshData> Bake(const std::vector<NavMeshSource>& sources,
                                             const NavMeshBuildSettings& settings, std::string& error);
};

}  // namespace td
