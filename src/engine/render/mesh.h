// Triangle meshes on the CPU side. Building one touches no GL, so meshes can be made on a worker
// thread; the renderer uploads a mesh on the main thread the first time it draws it, and again
// whenever its contents changed (ribbons and particles rebuild theirs every frame).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace td {

class Mesh {
public:
    explicit Mesh(std::string name = {});
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    std::string name;

    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<Vector3>& normals() const { return normals_; }
    const std::vector<Vector2>& uv() const { return uv_; }
    const std::vector<Color>& colors() const { return colors_; }
    const std::vector<uint32_t>& triangles() const { return triangles_; }

    // Normals, uvs and colours are optional: empty, or one per vertex. Missing ones draw as
    // facing up, (0, 0) and white.
    // Copies into the mesh's own storage, reusing it, so a mesh rebuilt every frame from the
    // caller's kept buffers allocates nothing once both have grown.
    void SetVertices(const std::vector<Vector3>& v);
    void SetNormals(const std::vector<Vector3>& n);
    void SetUVs(const std::vector<Vector2>& uv);
    void SetColors(const std::vector<Color>& c);
    // Three indices per triangle. Indices past the vertex list are refused with a log line and
    // the mesh keeps no triangles, so a bad ribbon never reads outside its buffers.
    void SetTriangles(const std::vector<uint32_t>& t);
    // Empties the mesh but keeps its storage for the next fill.
    void Clear();
    // Room for this many vertices (every stream) and triangle indices, so fills up to that size
    // never allocate.
    void Reserve(size_t vertices, size_t indices);

    void RecalculateBounds();
    // Smooth normals averaged over the triangles sharing a vertex.
    void RecalculateNormals();
    const Bounds& bounds() const { return bounds_; }

    int vertexCount() const { return int(vertices_.size()); }
    int triangleCount() const { return int(triangles_.size() / 3); }

    // Bumped on every change; the renderer re-uploads when it differs from what it holds.
    uint64_t version() const { return version_; }

    // GPU copy, owned by the renderer and only touched on the main thread.
    struct Gpu {
        unsigned vao = 0, vbo = 0, ibo = 0;
        uint64_t uploadedVersion = 0;
        uint64_t context = 0;
        size_t vertexCapacity = 0, indexCapacity = 0;
        int indexCount = 0;
        // Whether the mesh is closed (shadow_shape.h), looked at the first time it casts and
        // again when it changed.
        uint64_t shadowVersion = 0;
        bool shadowClosed = false;
    };
    Gpu& gpu() const { return gpu_; }

private:
    std::vector<Vector3> vertices_;
    std::vector<Vector3> normals_;
    std::vector<Vector2> uv_;
    std::vector<Color> colors_;
    std::vector<uint32_t> triangles_;
    Bounds bounds_;
    uint64_t version_ = 1;
    mutable Gpu gpu_;
};

// GL names of meshes destroyed anywhere wait here until the renderer frees them on the main
// thread, and only in the context that made them.
// Both lists keep their room, so freeing a mesh in a frame allocates nothing.
struct GpuGarbage {
    static void Push(const Mesh::Gpu& gpu);
    // Swaps the waiting names into `out` (cleared first), handing back its room for the next ones.
    static void Take(std::vector<Mesh::Gpu>& out);
};

}  // namespace td
