// The corners of a path corridor (the string-pulled way along its polygons), found the way
// Detour's dtPathCorridor::findCorners finds them, bit for bit, with two savings: the portal
// between two polygons is looked up in the mesh's portal memo instead of being searched for each
// time, and a start or end point inside its polygon is taken as it is without measuring its
// distance to every edge (Detour's boundary clamp keeps such a point unchanged).
#pragma once

class dtPathCorridor;

namespace td {

class NavMeshData;

// Up to maxCorners corners with their flags and polygons; the count, as findCorners returns it.
int FindCorridorCorners(const NavMeshData& mesh, dtPathCorridor& corridor, float* corners,
                        unsigned char* flags, unsigned int* polys, int maxCorners);

}  // namespace td
