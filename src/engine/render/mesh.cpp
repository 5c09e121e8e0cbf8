/*
 * Keeps a mesh's vertex streams and indices in CPU memory and raises a version number whenever
 * they change. Normals and bounds are worked out only on request, from the vertices and triangles
 * held then. A destroyed mesh makes no GL calls: it queues its GL names in a mutex-guarded list,
 * which Take empties.
 */
#include "engine/render/mesh.h"

#include <mutex>

#include "engine/core/log.h"

namespace td {

Mesh::Mesh(std::string n) : name(std::move(n)) {}

Mesh::~Mesh() {
    if (gpu_.vao || gpu_.vbo || gpu_.ibo) GpuGarbage::Push(gpu_);
}

void Mesh::SetVertices(const std::vector<Vector3>& v) {
    vertices_.assign(v.begin(), v.end());
    ++version_;
}
void Mesh::SetNormals(const std::vector<Vector3>& n) {
    normals_.assign(n.begin(), n.end());
    ++version_;
}
void Mesh::SetUVs(const std::vector<Vector2>& uv) {
    uv_.assign(uv.begin(), uv.end());
    ++version_;
}
void Mesh::SetColors(const std::vector<Color>& c) {
    colors_.assign(c.begin(), c.end());
    ++version_;
}

void Mesh::SetTriangles(const std::vector<uint32_t>& t) {
    // Raised before the checks, because a refused list also changes the mesh by emptying its
    // triangles.
    ++version_;
    if (t.size() % 3 != 0) {
        Debug::LogError(Concat("mesh '", name, "': ", t.size(), " triangle indices is not a multiple of 3"));
        triangles_.clear();
        return;
    }
    // Checked against the vertices held now, so set the vertices before the triangles.
    for (uint32_t i : t)
        if (i >= vertices_.size()) {
            Debug::LogError(Concat("mesh '", name, "': triangle index ", i, " is past its ", vertices_.size(),
                                   " vertices"));
            triangles_.clear();
            return;
        }
    triangles_.assign(t.begin(), t.end());
}

void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    uv_.clear();
    colors_.clear();
    triangles_.clear();
    bounds_ = Bounds{};
    ++version_;
}

void Mesh::Reserve(size_t vertices, size_t indices) {
    vertices_.reserve(vertices);
    normals_.reserve(vertices);
    uv_.reserve(vertices);
    colors_.reserve(vertices);
    triangles_.reserve(indices);
}

// The setters leave the bounds alone, so call this after changing vertices.
void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds{};
        return;
    }
    Vector3 lo = vertices_[0], hi = vertices_[0];
    for (const Vector3& v : vertices_) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    bounds_.center = (lo + hi) * 0.5f;
    bounds_.extents = (hi - lo) * 0.5f;
}

void Mesh::RecalculateNormals() {
    std::vector<Vector3> n(vertices_.size(), Vector3(0.f));
    for (size_t i = 0; i + 2 < triangles_.size(); i += 3) {
        uint32_t a = triangles_[i], b = triangles_[i + 1], c = triangles_[i + 2];
        // Front faces wind clockwise seen from the front in our left-handed frame.
        Vector3 f = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
        // The cross product keeps its length, twice the triangle's area, so larger triangles weigh
        // more: a right triangle with legs of 2 adds length 4, one with legs of 1 adds 1.
        n[a] += f;
        n[b] += f;
        n[c] += f;
    }
    for (Vector3& v : n) v = Vec3::Normalized(v);
    SetNormals(n);
}

namespace {
// Room for more meshes than a frame frees (a match's wrecks and text drop a few at a time).
constexpr size_t kGarbageRoom = 256;

std::mutex gGarbageMutex;
// Allocated once and never deleted, so meshes destroyed during program exit still have a list to
// push to.
std::vector<Mesh::Gpu>& Garbage() {
    static std::vector<Mesh::Gpu>* list = [] {
        auto* v = new std::vector<Mesh::Gpu>();
        v->reserve(kGarbageRoom);
        return v;
    }();
    return *list;
}
}  // namespace

void GpuGarbage::Push(const Mesh::Gpu& gpu) {
    std::lock_guard<std::mutex> lock(gGarbageMutex);
    Garbage().push_back(gpu);
}

void GpuGarbage::Take(std::vector<Mesh::Gpu>& out) {
    out.clear();
    // Reserved before locking, so this allocation never holds up a Push. After the swap this
    // storage becomes the waiting list.
    if (out.capacity() < kGarbageRoom) out.reserve(kGarbageRoom);
    std::lock_guard<std::mutex> lock(gGarbageMutex);
    out.swap(Garbage());
}

}  // namespace td
