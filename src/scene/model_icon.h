// Pictures of the game's own models for the UI, drawn on the CPU (no GL, so they work headless):
// a model's meshes are captured once from its template, and rasterised when the sprite is first
// drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace td {

class Mesh;
class Material;

// One object of a template as it stands in the template: its pose, and its mesh if it has one.
struct ModelNode {
    std::string name;
    Vector3 position{0.f};
    Quaternion rotation{1.f, 0.f, 0.f, 0.f};
    Vector3 scale{1.f};
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
    std::vector<ModelNode> children;
};

// The visible objects of a template: it is built under a switched-off holder (nothing wakes),
// read and destroyed. Empty when the template builds nothing to see.
ModelNode CaptureTemplate(World& world, const Prefab& prefab);

// A display-only copy under `parent`: the same objects and meshes, no behaviour.
GameObject& BuildModelCopy(const ModelNode& node, Transform& parent);

// The node named `name` inside the tree, its pose relative to the tree's root.
bool FindModelNode(const ModelNode& root, const std::string& name, Matrix4x4& toRoot);

struct IconTriangle {
    Vector3 a, b, c;
    Color color;
};
// One mesh's triangles placed by `m`, each with its mean vertex colour times the material's.
void AppendMeshTriangles(const Mesh& mesh, const Matrix4x4& m, const Material* material, std::vector<IconTriangle>& out);
// The model's triangles in its root's space, each with its mean vertex colour.
std::vector<IconTriangle> ModelTriangles(const ModelNode& root, const Matrix4x4& place = Matrix4x4(1.f));

// Three-quarter view from the front-right and above, fitted into the picture with a margin,
// flat shaded, dark outline, transparent background. False when there is nothing to draw.
bool RenderModelIcon(const std::vector<IconTriangle>& tris, int width, int height, std::vector<uint8_t>& rgba);

}  // namespace td
