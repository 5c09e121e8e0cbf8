/*
 * Builds triangle meshes from simple solids and merges the meshes under an object into a few. The
 * solids place themselves, then pass their faces through Quad and Triangle, which settle winding
 * and normals and fill the builder's parallel lists; Append adds finished geometry straight to
 * those lists. Every vertex gets an entry in each list, and the triangles index into them.
 * BuildInto copies the result into a Mesh, so a builder can go on being used afterwards.
 * MeshMerger collects source meshes in one builder per kind of drawing, removes the sources and
 * hangs the results under the root.
 */
#include "engine/render/primitives.h"

#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <tuple>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/mesh_renderer.h"

namespace td {

Matrix4x4 MeshBuilder::Place(const Vector3& center, const Quaternion& rotation) const {
    // Turns about the shape's own centre first, then moves it into place.
    return glm::translate(Matrix4x4(1.f), center) * glm::mat4_cast(rotation);
}

void MeshBuilder::Clear() {
    vertices_.clear();
    normals_.clear();
    uv_.clear();
    colors_.clear();
    triangles_.clear();
}

// Outward need only point roughly away from the solid: its sign against the face normal picks the
// winding, its length doesn't matter. Each triangle gets three vertices of its own with one
// normal, so shapes look faceted.
MeshBuilder& MeshBuilder::Triangle(Vector3 a, Vector3 b, Vector3 c, const Vector3& outward, const Color& color) {
    Matrix4x4 m = shape_;
    a = Vector3(m * Vector4(a, 1.f));
    b = Vector3(m * Vector4(b, 1.f));
    c = Vector3(m * Vector4(c, 1.f));
    Vector3 out = glm::mat3(m) * outward;
    // For a = (0,0,0), b = (1,0,0), c = (0,0,1) this is (0,-1,0). With outward up the dot product
    // is -1, so b and c trade places and the normal becomes (0,1,0).
    Vector3 n = glm::cross(b - a, c - a);
    // Front faces wind clockwise seen from outside; flip when the points came the other way.
    if (glm::dot(n, out) < 0.f) {
        std::swap(b, c);
        n = -n;
    }
    n = Vec3::Normalized(n);
    if (n == kVec3Zero) return *this;  // degenerate: nothing to see
    // Nothing is added before this point, so a refused triangle leaves the lists in step.
    uint32_t base = uint32_t(vertices_.size());
    for (const Vector3& p : {a, b, c}) {
        vertices_.push_back(p);
        normals_.push_back(n);
        colors_.push_back(color);
    }
    uv_.push_back({0.f, 0.f});
    uv_.push_back({0.f, 1.f});
    uv_.push_back({1.f, 1.f});
    triangles_.insert(triangles_.end(), {base, base + 1, base + 2});
    return *this;
}

// The corners must follow the outline in either direction, since the split runs from a to c. If
// two neighbouring corners coincide, one triangle drops out and the other remains.
MeshBuilder& MeshBuilder::Quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
                               const Vector3& outward, const Color& color) {
    Triangle(a, b, c, outward, color);
    Triangle(a, c, d, outward, color);
    return *this;
}

MeshBuilder& MeshBuilder::Box(const Vector3& center, const Vector3& size, const Color& color,
                              const Quaternion& rotation) {
    BeginShape(Place(center, rotation));
    Vector3 h = size * 0.5f;
    // Takes signs and returns a corner: for size (2, 4, 6), P(1, -1, 1) is (1, -2, 3).
    auto P = [&](float x, float y, float z) { return Vector3(x * h.x, y * h.y, z * h.z); };
    Quad(P(1, -1, -1), P(1, 1, -1), P(1, 1, 1), P(1, -1, 1), {1, 0, 0}, color);
    Quad(P(-1, -1, -1), P(-1, 1, -1), P(-1, 1, 1), P(-1, -1, 1), {-1, 0, 0}, color);
    Quad(P(-1, 1, -1), P(1, 1, -1), P(1, 1, 1), P(-1, 1, 1), {0, 1, 0}, color);
    Quad(P(-1, -1, -1), P(1, -1, -1), P(1, -1, 1), P(-1, -1, 1), {0, -1, 0}, color);
    Quad(P(-1, -1, 1), P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1), {0, 0, 1}, color);
    Quad(P(-1, -1, -1), P(1, -1, -1), P(1, 1, -1), P(-1, 1, -1), {0, 0, -1}, color);
    // Back to identity, so faces added directly afterwards aren't placed by this box.
    BeginShape(Matrix4x4(1.f));
    return *this;
}

MeshBuilder& MeshBuilder::Cylinder(const Vector3& center, float radius, float height, const Color& color, int sides,
                                   const Quaternion& rotation) {
    // Fewer than three sides would enclose no volume.
    sides = std::max(sides, 3);
    BeginShape(Place(center, rotation));
    float y0 = -height * 0.5f, y1 = height * 0.5f;
    for (int i = 0; i < sides; ++i) {
        float a0 = 2.f * Mathf::PI * float(i) / float(sides), a1 = 2.f * Mathf::PI * float(i + 1) / float(sides);
        Vector3 d0(std::sin(a0) * radius, 0.f, std::cos(a0) * radius), d1(std::sin(a1) * radius, 0.f, std::cos(a1) * radius);
        // The middle of the two rim points points straight out of this side, as the axis runs
        // through the local origin. With 4 sides, the first has d0 on +z, d1 on +x and mid halfway
        // between.
        Vector3 mid = (d0 + d1) * 0.5f;
        Quad(d0 + Vector3(0, y0, 0), d0 + Vector3(0, y1, 0), d1 + Vector3(0, y1, 0), d1 + Vector3(0, y0, 0), mid, color);
        // Each side adds its own slice of both caps, so a cylinder has four triangles per side.
        Triangle({0, y1, 0}, d0 + Vector3(0, y1, 0), d1 + Vector3(0, y1, 0), {0, 1, 0}, color);
        Triangle({0, y0, 0}, d0 + Vector3(0, y0, 0), d1 + Vector3(0, y0, 0), {0, -1, 0}, color);
    }
    BeginShape(Matrix4x4(1.f));
    return *this;
}

MeshBuilder& MeshBuilder::Cone(const Vector3& center, float radius, float height, const Color& color, int sides,
                               const Quaternion& rotation) {
    sides = std::max(sides, 3);
    BeginShape(Place(center, rotation));
    float y0 = -height * 0.5f, y1 = height * 0.5f;
    Vector3 apex(0, y1, 0);
    for (int i = 0; i < sides; ++i) {
        float a0 = 2.f * Mathf::PI * float(i) / float(sides), a1 = 2.f * Mathf::PI * float(i + 1) / float(sides);
        Vector3 p0(std::sin(a0) * radius, y0, std::cos(a0) * radius), p1(std::sin(a1) * radius, y0, std::cos(a1) * radius);
        Vector3 mid = (p0 + p1) * 0.5f;
        // The slope's normal leans outwards by height and up by radius, both scaled here by about
        // the radius. For radius 3 and height 4 that is 4 out and 3 up, square to the slope's 3
        // out and 4 down.
        Vector3 outward = Vector3(mid.x, 0.f, mid.z) * height + Vector3(0.f, radius * radius, 0.f);
        Triangle(p0, apex, p1, outward, color);
        Triangle({0, y0, 0}, p0, p1, {0, -1, 0}, color);
    }
    BeginShape(Matrix4x4(1.f));
    return *this;
}

MeshBuilder& MeshBuilder::Sphere(const Vector3& center, float radius, const Color& color, int segments, int rings,
                                 const Quaternion& rotation) {
    segments = std::max(segments, 3);
    // With a single ring both ends of each strip would be poles and no surface would be left.
    rings = std::max(rings, 2);
    BeginShape(Place(center, rotation));
    auto P = [&](int ring, int seg) {
        float theta = Mathf::PI * float(ring) / float(rings);  // 0 at the top
        float phi = 2.f * Mathf::PI * float(seg) / float(segments);
        return Vector3(std::sin(theta) * std::sin(phi), std::cos(theta), std::sin(theta) * std::cos(phi)) * radius;
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            Vector3 a = P(r, s), b = P(r, s + 1), c = P(r + 1, s + 1), d = P(r + 1, s);
            Vector3 mid = (a + b + c + d) * 0.25f;
            // At the top a and b meet in the pole, at the bottom c and d do, so those rings take
            // one triangle per segment instead of two. 8 segments and 4 rings make 8 + 16 + 16 + 8
            // = 48 triangles.
            if (r == 0) Triangle(a, c, d, mid, color);
            else if (r == rings - 1) Triangle(a, b, c, mid, color);
            else Quad(a, b, c, d, mid, color);
        }
    BeginShape(Matrix4x4(1.f));
    return *this;
}

// Full height at the -z end, sloping down to the bottom edge at +z.
MeshBuilder& MeshBuilder::Wedge(const Vector3& center, const Vector3& size, const Color& color,
                                const Quaternion& rotation) {
    BeginShape(Place(center, rotation));
    Vector3 h = size * 0.5f;
    Vector3 bbl(-h.x, -h.y, -h.z), bbr(h.x, -h.y, -h.z), bfl(-h.x, -h.y, h.z), bfr(h.x, -h.y, h.z);
    Vector3 tbl(-h.x, h.y, -h.z), tbr(h.x, h.y, -h.z);
    Quad(bbl, bbr, bfr, bfl, {0, -1, 0}, color);
    Quad(bbl, bbr, tbr, tbl, {0, 0, -1}, color);
    // Square to the slope: with height 3 and depth 4 the surface drops 3 while going 4 forward,
    // and (0, 4, 3) gives 4 * -3 + 3 * 4 = 0.
    Quad(tbl, tbr, bfr, bfl, {0, size.z, size.y}, color);
    Triangle(bbl, tbl, bfl, {-1, 0, 0}, color);
    Triangle(bbr, tbr, bfr, {1, 0, 0}, color);
    BeginShape(Matrix4x4(1.f));
    return *this;
}

// Copies the mesh through m alone, without the placement the solids use. Streams the mesh lacks
// get the defaults of up, (0, 0) and white, so the lists stay equally long.
MeshBuilder& MeshBuilder::Append(const Mesh& mesh, const Matrix4x4& m, const Color& tint) {
    // The inverse transpose keeps normals square to the surface under uneven scale: stretched by 2
    // along x, the normal (1, 1, 0) must become (0.5, 1, 0) before normalizing.
    glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
    // A mirroring transform turns the winding inside out; swap two corners to keep fronts front.
    bool mirrored = glm::determinant(glm::mat3(m)) < 0.f;
    uint32_t base = uint32_t(vertices_.size());
    const auto& v = mesh.vertices();
    for (size_t i = 0; i < v.size(); ++i) {
        vertices_.push_back(Vector3(m * Vector4(v[i], 1.f)));
        Vector3 n = i < mesh.normals().size() ? mesh.normals()[i] : kVec3Up;
        normals_.push_back(Vec3::Normalized(nm * n));
        uv_.push_back(i < mesh.uv().size() ? mesh.uv()[i] : Vector2(0.f));
        colors_.push_back((i < mesh.colors().size() ? mesh.colors()[i] : Color::White()) * tint);
    }
    const auto& t = mesh.triangles();
    // Indices are shifted past the vertices already here; one or two left over at the end are
    // ignored.
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        triangles_.push_back(base + t[i]);
        triangles_.push_back(base + (mirrored ? t[i + 2] : t[i + 1]));
        triangles_.push_back(base + (mirrored ? t[i + 1] : t[i + 2]));
    }
    return *this;
}

MeshBuilder& MeshBuilder::Append(const MeshBuilder& other, const Matrix4x4& m) {
    // Copying out first means a builder can be appended to itself without reading lists that are
    // growing.
    Mesh tmp;
    other.BuildInto(tmp);
    return Append(tmp, m);
}

void MeshBuilder::BuildInto(Mesh& mesh) const {
    mesh.Clear();
    mesh.SetVertices(vertices_);
    mesh.SetNormals(normals_);
    mesh.SetUVs(uv_);
    mesh.SetColors(colors_);
    // Goes after the vertices, because the mesh checks indices against its vertex list and refuses
    // them all if one lies past it.
    mesh.SetTriangles(triangles_);
    mesh.RecalculateBounds();
}

std::shared_ptr<Mesh> MeshBuilder::Build(std::string name) const {
    auto mesh = std::make_shared<Mesh>(std::move(name));
    BuildInto(*mesh);
    return mesh;
}

// Like the other makers here, returns a new mesh on each call, centred on the origin.
std::shared_ptr<Mesh> Primitives::Box(const Vector3& size, const Color& color) {
    return MeshBuilder().Box(kVec3Zero, size, color).Build("Box");
}
std::shared_ptr<Mesh> Primitives::Cylinder(float radius, float height, const Color& color, int sides) {
    return MeshBuilder().Cylinder(kVec3Zero, radius, height, color, sides).Build("Cylinder");
}
std::shared_ptr<Mesh> Primitives::Cone(float radius, float height, const Color& color, int sides) {
    return MeshBuilder().Cone(kVec3Zero, radius, height, color, sides).Build("Cone");
}
std::shared_ptr<Mesh> Primitives::Sphere(float radius, const Color& color, int segments, int rings) {
    return MeshBuilder().Sphere(kVec3Zero, radius, color, segments, rings).Build("Sphere");
}
std::shared_ptr<Mesh> Primitives::Wedge(const Vector3& size, const Color& color) {
    return MeshBuilder().Wedge(kVec3Zero, size, color).Build("Wedge");
}
// Flat at y = 0 and wound to face up only.
std::shared_ptr<Mesh> Primitives::Plane(float width, float depth, const Color& color) {
    float x = width * 0.5f, z = depth * 0.5f;
    return MeshBuilder().Quad({-x, 0, -z}, {x, 0, -z}, {x, 0, z}, {-x, 0, z}, kVec3Up, color).Build("Plane");
}

// Bakes the enabled renderers under root that pass include (all of them if it is empty) into one
// mesh per group of equal draw settings. Returns the new renderers; the source objects stay,
// without their renderer and filter.
std::vector<MeshRenderer*> MeshMerger::Merge(GameObject& root, const std::function<bool(const MeshRenderer&)>& include) {
    using Key = std::tuple<bool, bool, bool, bool, bool, bool, bool>;
    struct Group {
        MeshBuilder builder;
        Material material;
        bool castShadows = true, receiveShadows = true;
    };
    std::map<Key, Group> groups;
    std::vector<MeshRenderer*> sources;
    root.GetComponentsInChildren<MeshRenderer>(sources);
    Matrix4x4 toRoot = root.transform().worldToLocalMatrix();
    std::vector<MeshRenderer*> merged;
    for (MeshRenderer* r : sources) {
        // Skipped renderers are left as they are, neither merged nor destroyed.
        if (!r->enabled() || !r->mesh()) continue;
        if (include && !include(*r)) continue;
        const Material& mat = r->material();
        Key key{mat.lit, mat.transparent, mat.cullBackFaces, mat.receiveShadows && r->receiveShadows, mat.softDisc,
                r->castShadows, mat.vertexColors};
        Group& g = groups[key];
        if (g.builder.empty()) {
            g.material = mat;
            g.material.name = "Merged";
            // Each source's colour is multiplied into its vertices, so the shared material must be
            // white with vertex colours on. That is how a red and a blue mesh can share one group.
            g.material.color = Color::White();
            g.material.vertexColors = true;
            g.castShadows = r->castShadows;
            g.receiveShadows = r->receiveShadows;
        }
        Mesh& m = *r->mesh();
        // From the source's space through the world into root's space, because the merged objects
        // become children of root.
        Matrix4x4 xf = toRoot * r->transform().localToWorldMatrix();
        if (mat.vertexColors) {
            g.builder.Append(m, xf, mat.color);
        } else {
            // Vertex colours were ignored by this material: only its colour counts.
            Mesh plain;
            plain.SetVertices(m.vertices());
            plain.SetNormals(m.normals());
            plain.SetUVs(m.uv());
            plain.SetTriangles(m.triangles());
            g.builder.Append(plain, xf, mat.color);
        }
        merged.push_back(r);
    }
    // Runs only after every source has been read. The filter is fetched before its renderer goes,
    // as r can't be used afterwards; with two renderers on one object the second may find the
    // filter already gone.
    for (MeshRenderer* r : merged) {
        MeshFilter* f = r->GetComponent<MeshFilter>();
        DestroyImmediate(r);
        if (f) DestroyImmediate(f);
    }
    std::vector<MeshRenderer*> out;
    if (groups.empty()) return out;
    GameObject& holder = root.world().CreateGameObject(root.name() + " (merged)", &root.transform());
    holder.SetLayer(root.layer());
    int index = 0;
    // Groups come in key order, not in the order the sources were found. The first uses the
    // holder; the second makes index 2 and is named "(merged 2)".
    for (auto& [key, g] : groups) {
        GameObject* target = &holder;
        if (index++ > 0) {
            target = &root.world().CreateGameObject(root.name() + " (merged " + std::to_string(index) + ")",
                                                    &root.transform());
            target->SetLayer(root.layer());
        }
        target->AddComponent<MeshFilter>(g.builder.Build(root.name() + " merged"));
        auto& mr = target->AddComponent<MeshRenderer>(std::make_shared<Material>(g.material));
        mr.castShadows = g.castShadows;
        mr.receiveShadows = g.receiveShadows;
        out.push_back(&mr);
    }
    return out;
}

}  // namespace td
