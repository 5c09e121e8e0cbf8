// A mesh as the shadow pass sees it: its points alone, each place once (a flat-shaded mesh repeats
// a corner for every face it bounds: a box holds 24 corners for its 8 points), and whether it is
// closed, which says whether its faces turned from the light may be left out of the map.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace td {

class Mesh;

struct ShadowShape {
    std::vector<Vector3> points;
    std::vector<uint32_t> triangles;  // the mesh's own winding; faces left without area dropped
    // Every edge is met once each way and each connected part winds outwards (it holds a
    // positive volume). Along any ray into such a shape the nearest surface faces the ray, so
    // drawing only the faces turned towards the light leaves the map as it was, with about
    // half the triangles rasterised. Open shapes (a lone quad, a cut ribbon) cast from both sides.
    bool closed = false;
};

// Builds shadow shapes, keeping its working room between meshes.
class ShadowShapeBuilder {
public:
    // `out` reuses its room. Corners closer than a hair (two millionths of the mesh's farthest
    // coordinate, at least 10 µm) become one point: round-off leaves the seam of a cylinder or
    // a sphere a few ten-millionths apart.
    void Build(const Mesh& mesh, ShadowShape& out);

private:
    struct Edge {
        uint32_t lo, hi;
        int way;  // +1 from lo to hi, -1 back
    };
    std::vector<uint32_t> order_, point_, parent_;
    std::vector<Edge> edges_;
    std::vector<double> volume_;
};

}  // namespace td
