// Flat-shaded low-poly shapes, each in its own colour, gathered into one mesh so a whole model
// (a car, a prop) draws in one call. Every face gets its own vertices and its face normal, which
// gives the faceted look. Shapes are centred on `center`, turned by `rotation`.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/mesh.h"

namespace td {

class GameObject;
class MeshRenderer;

class MeshBuilder {
public:
    // Size is the full width (x), height (y) and depth (z).
    MeshBuilder& Box(const Vector3& center, const Vector3& size, const Color& color,
                     const Quaternion& rotation = kQuatIdentity);
    // Upright along y; `sides` at least 3.
    MeshBuilder& Cylinder(const Vector3& center, float radius, float height, const Color& color, int sides = 12,
                          const Quaternion& rotation = kQuatIdentity);
    // Base at the bottom, apex at the top, along y.
    MeshBuilder& Cone(const Vector3& center, float radius, float height, const Color& color, int sides = 12,
                      const Quaternion& rotation = kQuatIdentity);
    MeshBuilder& Sphere(const Vector3& center, float radius, const Color& color, int segments = 12, int rings = 8,
                        const Quaternion& rotation = kQuatIdentity);
    // A ramp: full height at the back (-z), sloping down to nothing at the front (+z).
    MeshBuilder& Wedge(const Vector3& center, const Vector3& size, const Color& color,
                       const Quaternion& rotation = kQuatIdentity);
    // Another mesh carried by `transform`; its vertex colours (white when it has none) are
    // multiplied by `tint`.
    MeshBuilder& Append(const Mesh& mesh, const Matrix4x4& transform, const Color& tint = Color::White());
    MeshBuilder& Append(const MeshBuilder& other, const Matrix4x4& transform = Matrix4x4(1.f));

    // One flat face; the winding is made to face along `outward`.
    MeshBuilder& Triangle(Vector3 a, Vector3 b, Vector3 c, const Vector3& outward, const Color& color);
    MeshBuilder& Quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, const Vector3& outward,
                      const Color& color);

    int vertexCount() const { return int(vertices_.size()); }
    int triangleCount() const { return int(triangles_.size() / 3); }
    bool empty() const { return triangles_.empty(); }
    void Clear();

    std::shared_ptr<Mesh> Build(std::string name) const;
    void BuildInto(Mesh& mesh) const;

private:
    // Local shape space to builder space for the shape being added.
    Matrix4x4 Place(const Vector3& center, const Quaternion& rotation) const;
    void BeginShape(const Matrix4x4& m) { shape_ = m; }

    std::vector<Vector3> vertices_, normals_;
    std::vector<Vector2> uv_;
    std::vector<Color> colors_;
    std::vector<uint32_t> triangles_;
    Matrix4x4 shape_{1.f};
};

// Single shapes as meshes, centred on the origin.
struct Primitives {
    static std::shared_ptr<Mesh> Box(const Vector3& size, const Color& color = Color::White());
    static std::shared_ptr<Mesh> Cylinder(float radius, float height, const Color& color = Color::White(),
                                          int sides = 12);
    static std::shared_ptr<Mesh> Cone(float radius, float height, const Color& color = Color::White(), int sides = 12);
    static std::shared_ptr<Mesh> Sphere(float radius, const Color& color = Color::White(), int segments = 12,
                                        int rings = 8);
    static std::shared_ptr<Mesh> Wedge(const Vector3& size, const Color& color = Color::White());
    // A flat square on the xz plane facing up.
    static std::shared_ptr<Mesh> Plane(float width, float depth, const Color& color = Color::White());
};

struct MeshMerger {
    // Bakes the meshes under `root` (the root's own included) into one mesh per kind of material
    // (lit or not, blended or not, culling, shadow flags), with each material's colour folded into
    // the vertex colours, on a new child "<root name> (merged)". The merged sources' renderers and
    // filters are removed. `include` picks which renderers to merge (default: all enabled ones
    // on active objects); keep moving parts such as wheels out. Returns the merged renderers.
    static std::vector<MeshRenderer*> Merge(GameObject& root,
                                            const std::function<bool(const MeshRenderer&)>& include = {});
};

}  // namespace td
