#include "engine/render/shadow_shape.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/render/mesh.h"

namespace td {

namespace {

constexpr uint32_t kNone = 0xffffffffu;

uint32_t Root(std::vector<uint32_t>& parent, uint32_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
}

}  // namespace

void ShadowShapeBuilder::Build(const Mesh& mesh, ShadowShape& out) {
    out.points.clear();
    out.triangles.clear();
    out.closed = false;
    const std::vector<Vector3>& v = mesh.vertices();
    const std::vector<uint32_t>& t = mesh.triangles();
    const size_t n = v.size();
    if (n == 0 || t.size() < 3) return;

    // Weld: walk the corners by x; each one not yet taken gathers those within a hair of it.
    float far = 0.f;
    for (const Vector3& p : v) far = std::max({far, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    const float hair = std::max(1e-5f, far * 2e-6f);
    order_.resize(n);
    std::iota(order_.begin(), order_.end(), 0u);
    std::sort(order_.begin(), order_.end(), [&v](uint32_t a, uint32_t b) {
        if (v[a].x != v[b].x) return v[a].x < v[b].x;
        return a < b;
    });
    point_.assign(n, kNone);
    for (size_t a = 0; a < n; ++a) {
        const uint32_t i = order_[a];
        if (point_[i] != kNone) continue;
        const uint32_t index = uint32_t(out.points.size());
        out.points.push_back(v[i]);
        point_[i] = index;
        for (size_t b = a + 1; b < n && v[order_[b]].x - v[i].x <= hair; ++b) {
            const uint32_t j = order_[b];
            if (point_[j] == kNone && std::fabs(v[j].y - v[i].y) <= hair && std::fabs(v[j].z - v[i].z) <= hair)
                point_[j] = index;
        }
    }
    for (size_t k = 0; k + 2 < t.size(); k += 3) {
        const uint32_t a = point_[t[k]], b = point_[t[k + 1]], c = point_[t[k + 2]];
        if (a == b || b == c || a == c) continue;  // welded flat: it covers nothing
        out.triangles.insert(out.triangles.end(), {a, b, c});
    }
    if (out.triangles.empty()) return;

    // Closed: each edge taken as often one way as the other.
    edges_.clear();
    for (size_t k = 0; k < out.triangles.size(); k += 3)
        for (int e = 0; e < 3; ++e) {
            const uint32_t from = out.triangles[k + size_t(e)], to = out.triangles[k + size_t((e + 1) % 3)];
            edges_.push_back(from < to ? Edge{from, to, 1} : Edge{to, from, -1});
        }
    std::sort(edges_.begin(), edges_.end(),
              [](const Edge& a, const Edge& b) { return a.lo != b.lo ? a.lo < b.lo : a.hi < b.hi; });
    for (size_t i = 0; i < edges_.size();) {
        int sum = 0;
        size_t j = i;
        for (; j < edges_.size() && edges_[j].lo == edges_[i].lo && edges_[j].hi == edges_[i].hi; ++j)
            sum += edges_[j].way;
        if (sum != 0) return;
        i = j;
    }

    // Outwards: every connected part encloses a positive volume (an inside-out part would draw
    // its far side into the map).
    const size_t points = out.points.size();
    parent_.resize(points);
    std::iota(parent_.begin(), parent_.end(), 0u);
    for (size_t k = 0; k < out.triangles.size(); k += 3) {
        const uint32_t a = Root(parent_, out.triangles[k]);
        parent_[Root(parent_, out.triangles[k + 1])] = a;
        parent_[Root(parent_, out.triangles[k + 2])] = a;
    }
    volume_.assign(points, 0.0);
    const Vector3 o = out.points[out.triangles[0]];
    for (size_t k = 0; k < out.triangles.size(); k += 3) {
        const Vector3 a = out.points[out.triangles[k]] - o, b = out.points[out.triangles[k + 1]] - o,
                      c = out.points[out.triangles[k + 2]] - o;
        // Six times the signed volume of the tetrahedron from o; faces wind so that
        // cross(b - a, c - a) points out of the shape.
        const double ax = a.x, ay = a.y, az = a.z;
        const double cx = double(b.y) * c.z - double(b.z) * c.y, cy = double(b.z) * c.x - double(b.x) * c.z,
                     cz = double(b.x) * c.y - double(b.y) * c.x;
        volume_[Root(parent_, out.triangles[k])] += ax * cx + ay * cy + az * cz;
    }
    for (size_t k = 0; k < out.triangles.size(); k += 3)
        if (volume_[Root(parent_, out.triangles[k])] <= 0.0) return;
    out.closed = true;
}

}  // namespace td
