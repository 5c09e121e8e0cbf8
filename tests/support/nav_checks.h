// The mesh's nearest polygon beside Detour's own answer, for the tests that compare them.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include <recastnavigation/DetourNavMeshQuery.h>

#include "engine/nav/nav_mesh.h"

namespace td::testing {

// Success when the mesh and Detour pick the same polygon and the same point, bit for bit;
// `found` says whether they found one.
inline ::testing::AssertionResult SameNearestAsDetour(const NavMeshData& mesh, const Vector3& at, const Vector3& ext,
                                                      bool& found) {
    Vector3 ours(-1.f);
    const unsigned int ref = mesh.FindNearest(at, ext, ours);
    dtPolyRef theirs = 0;
    float point[3] = {-1.f, -1.f, -1.f};
    mesh.query()->findNearestPoly(&at.x, &ext.x, mesh.filter(), &theirs, point);
    found = ref != 0;
    if (ref != theirs)
        return ::testing::AssertionFailure() << "polygon " << ref << " against Detour's " << theirs << " at " << at.x << " "
                                             << at.y << " " << at.z;
    if (ref && std::memcmp(&ours.x, point, sizeof point) != 0)
        return ::testing::AssertionFailure() << "another point on polygon " << ref << " at " << at.x << " " << at.y << " " << at.z;
    return ::testing::AssertionSuccess();
}

}  // namespace td::testing
