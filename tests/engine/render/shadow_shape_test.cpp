// A mesh as the shadow pass sees it: its corners welded into points, and whether it is closed (so
// its faces turned from the light may be culled). CPU work, no window needed.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/primitives.h"
#include "engine/render/shadow_shape.h"

namespace td {
namespace {

std::shared_ptr<Mesh> InsideOut(const Mesh& m) {
    auto out = std::make_shared<Mesh>("inside out");
    std::vector<uint32_t> t = m.triangles();
    for (size_t i = 0; i + 2 < t.size(); i += 3) std::swap(t[i + 1], t[i + 2]);
    out->SetVertices(m.vertices());
    out->SetTriangles(t);
    return out;
}

std::shared_ptr<Mesh> Without(const Mesh& m, size_t triangle) {
    auto out = std::make_shared<Mesh>("holed");
    std::vector<uint32_t> t = m.triangles();
    t.erase(t.begin() + long(triangle * 3), t.begin() + long(triangle * 3 + 3));
    out->SetVertices(m.vertices());
    out->SetTriangles(t);
    return out;
}

TEST(ShadowShape, WeldsCornersAndTellsClosedShapesFromOpenOnes) {
    const Matrix4x4 mirror = glm::scale(Matrix4x4(1.f), Vector3(-1.f, 1.f, 1.f));
    const Matrix4x4 far = glm::translate(Matrix4x4(1.f), Vector3(57.3f, 2.1f, -41.7f)) *
                          glm::rotate(Matrix4x4(1.f), 0.7f, Vector3(0.3f, 1.f, 0.2f));
    auto box = Primitives::Box({2, 1, 3});
    MeshBuilder twoBoxes;  // overlapping, as a merged model's parts are
    twoBoxes.Box({0, 0, 0}, {2, 2, 2}, Color::White()).Box({0.5f, 1.5f, 0}, {1, 2, 1}, Color::White());
    MeshBuilder scenery;  // shapes baked far from the origin, one of them mirrored
    scenery.Append(*Primitives::Cylinder(0.5f, 1.2f, Color::White(), 12), far)
        .Append(*Primitives::Sphere(0.8f, Color::White(), 7, 5), far * mirror)
        .Append(*Primitives::Cone(1.1f, 1.6f), glm::translate(far, Vector3(3.f, 0.f, 0.f)));
    MeshBuilder withFlap;  // a closed box and a lone quad: open
    withFlap.Box({0, 0, 0}, {1, 1, 1}, Color::White())
        .Quad({2, 0, 0}, {3, 0, 0}, {3, 1, 0}, {2, 1, 0}, {0, 0, -1}, Color::White());
    MeshBuilder closedAndInverted;  // each part is closed, but one winds inwards
    closedAndInverted.Box({0, 0, 0}, {3, 3, 3}, Color::White()).Append(*InsideOut(*box), glm::translate(Matrix4x4(1.f), {9, 0, 0}));

    struct Case {
        const char* name;
        std::shared_ptr<Mesh> mesh;
        bool closed;
        int points;  // -1: not checked
    } cases[] = {
        {"box", box, true, 8},
        {"cylinder, its seam a round-off apart", Primitives::Cylinder(0.4f, 0.3f, Color::White(), 14), true, 2 * 14 + 2},
        {"sphere", Primitives::Sphere(1.f, Color::White(), 10, 7), true, 10 * 6 + 2},
        {"wedge", Primitives::Wedge({1, 2, 3}), true, 6},
        {"overlapping boxes", twoBoxes.Build("two"), true, 16},
        {"scenery far out, mirrored part included", scenery.Build("scenery"), true, -1},
        {"a quad", Primitives::Plane(2.f, 2.f), false, 4},
        {"a box missing a face", Without(*box, 4), false, 8},
        {"a box inside out", InsideOut(*box), false, 8},
        {"a closed part beside an inside-out one", closedAndInverted.Build("mixed"), false, 16},
        {"a box and a flap", withFlap.Build("flap"), false, 12},
    };
    ShadowShapeBuilder builder;
    ShadowShape shape;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        builder.Build(*c.mesh, shape);
        EXPECT_EQ(shape.closed, c.closed);
        if (c.points >= 0) {
            EXPECT_EQ(int(shape.points.size()), c.points);
        }
        EXPECT_EQ(shape.triangles.size(), c.mesh->triangles().size()) << "no face is lost";
        // Each face keeps its corners' places, in the mesh's own winding.
        const auto& v = c.mesh->vertices();
        const auto& t = c.mesh->triangles();
        for (size_t i = 0; i < t.size() && i < shape.triangles.size(); ++i)
            EXPECT_LT(glm::length(shape.points[shape.triangles[i]] - v[t[i]]), 1e-3f) << "corner " << i;
    }
}

TEST(ShadowShape, FacesWeldedFlatAreDroppedAndAnEmptyMeshGivesNothing) {
    ShadowShapeBuilder builder;
    ShadowShape shape;
    Mesh sliver("sliver");  // one real face, one whose corners meet within a hair
    sliver.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 2, 2}, {2, 2, 2.000001f}, {3, 2, 2}});
    sliver.SetTriangles({0, 1, 2, 3, 4, 5});
    builder.Build(sliver, shape);
    EXPECT_EQ(shape.triangles.size(), 3u);
    EXPECT_FALSE(shape.closed);

    builder.Build(Mesh("empty"), shape);
    EXPECT_TRUE(shape.points.empty());
    EXPECT_TRUE(shape.triangles.empty());
    EXPECT_FALSE(shape.closed);
}

}  // namespace
}  // namespace td
