/*
 * Turns a prefab into a plain tree of poses and meshes, and a list of coloured triangles into an
 * RGBA picture, on the CPU. CaptureTemplate builds the prefab under an inactive holder and copies
 * it into ModelNodes, which share the meshes and materials and so stay usable once the instance is
 * destroyed. From that tree a display copy can be built, a node's matrix found, or the meshes
 * flattened to triangles. The triangles then pass through an orthographic projection, a depth
 * buffer at three times the size, averaging and an outline.
 */
#include "scene/model_icon.h"

#include <algorithm>
#include <cmath>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"

namespace td {

namespace {

// An object without both a filter and a renderer still becomes a node with an empty mesh, because
// its children's poses are relative to it. The switched-off test is made on children, so the
// object passed in is read whatever its own state.
void Capture(const GameObject& go, ModelNode& out) {
    out.name = go.name();
    const Transform& t = go.transform();
    out.position = t.localPosition();
    out.rotation = t.localRotation();
    out.scale = t.localScale();
    if (auto* f = go.GetComponent<MeshFilter>())
        if (auto* r = go.GetComponent<MeshRenderer>()) {
            out.mesh = f->sharedMesh;
            out.material = r->sharedMaterial;
        }
    for (Transform* child : t.children()) {
        // What the template keeps switched off is not part of its look.
        if (!child->gameObject().activeSelf()) continue;
        ModelNode n;
        Capture(child->gameObject(), n);
        out.children.push_back(std::move(n));
    }
}

// Scale applies first, then rotation, then translation, so a node's scale does not stretch its own
// offset from the parent.
Matrix4x4 Local(const ModelNode& n) {
    return glm::translate(Matrix4x4(1.f), n.position) * glm::mat4_cast(n.rotation) * glm::scale(Matrix4x4(1.f), n.scale);
}

// Depth first, and the first match wins when names repeat. `out` is left untouched when nothing
// matches.
bool Find(const ModelNode& n, const std::string& name, const Matrix4x4& parent, Matrix4x4& out) {
    const Matrix4x4 m = parent * Local(n);
    if (n.name == name) {
        out = m;
        return true;
    }
    for (const ModelNode& c : n.children)
        if (Find(c, name, m, out)) return true;
    return false;
}

void Collect(const ModelNode& n, const Matrix4x4& parent, std::vector<IconTriangle>& out) {
    const Matrix4x4 m = parent * Local(n);
    if (const Mesh* mesh = n.mesh.get()) AppendMeshTriangles(*mesh, m, n.material.get(), out);
    for (const ModelNode& c : n.children) Collect(c, m, out);
}

}  // namespace

// Three indices make a triangle, and an incomplete group at the end is dropped: 7 indices give 2
// triangles. Vertex colours count only when there is one for each vertex; otherwise the material's
// tint stands alone, or white without a material.
void AppendMeshTriangles(const Mesh& mesh, const Matrix4x4& m, const Material* material, std::vector<IconTriangle>& out) {
    const auto& v = mesh.vertices();
    const auto& col = mesh.colors();
    const auto& tri = mesh.triangles();
    const Color tint = material ? material->color : Color::White();
    const bool useVertex = !material || material->vertexColors;
    for (size_t i = 0; i + 2 < tri.size(); i += 3) {
        IconTriangle t;
        t.a = Vector3(m * Vector4(v[tri[i]], 1.f));
        t.b = Vector3(m * Vector4(v[tri[i + 1]], 1.f));
        t.c = Vector3(m * Vector4(v[tri[i + 2]], 1.f));
        Color c = Color::White();
        if (useVertex && col.size() == v.size()) {
            const Color &c0 = col[tri[i]], &c1 = col[tri[i + 1]], &c2 = col[tri[i + 2]];
            c = {(c0.r + c1.r + c2.r) / 3.f, (c0.g + c1.g + c2.g) / 3.f, (c0.b + c1.b + c2.b) / 3.f, 1.f};
        }
        t.color = {c.r * tint.r, c.g * tint.g, c.b * tint.b, 1.f};
        out.push_back(t);
    }
}

ModelNode CaptureTemplate(World& world, const Prefab& prefab) {
    GameObject& holder = world.CreateGameObject("ModelCapture");
    // The holder must be off before Instantiate, as the new objects are to be born inactive.
    holder.SetActive(false);
    ModelNode root;
    if (GameObject* go = Instantiate(prefab, kVec3Zero, Quaternion(1.f, 0.f, 0.f, 0.f), &holder.transform())) {
        Capture(*go, root);
        // The root's own place is dropped but its scale stays, so matrices found from this tree
        // still include the root's scale.
        root.position = kVec3Zero;
        root.rotation = Quaternion(1.f, 0.f, 0.f, 0.f);
    }
    world.DestroyImmediate(&holder);
    return root;
}

// A node without a mesh is created as well, since the nodes below hang from it. The meshes are
// shared with the tree, not duplicated.
GameObject& BuildModelCopy(const ModelNode& node, Transform& parent) {
    GameObject& go = GameObject::Create(node.name, &parent);
    go.transform().SetLocalPosition(node.position);
    go.transform().SetLocalRotation(node.rotation);
    go.transform().SetLocalScale(node.scale);
    if (node.mesh) {
        go.AddComponent<MeshFilter>(node.mesh);
        MeshRenderer& r = go.AddComponent<MeshRenderer>(node.material ? node.material : Material::Lit());
        r.castShadows = false;
    }
    for (const ModelNode& c : node.children) BuildModelCopy(c, go.transform());
    return go;
}

bool FindModelNode(const ModelNode& root, const std::string& name, Matrix4x4& toRoot) {
    return Find(root, name, Matrix4x4(1.f), toRoot);
}

// `place` is applied after the root's own pose, so it moves the model as a whole.
std::vector<IconTriangle> ModelTriangles(const ModelNode& root, const Matrix4x4& place) {
    std::vector<IconTriangle> out;
    Collect(root, place, out);
    return out;
}

bool RenderModelIcon(const std::vector<IconTriangle>& tris, int width, int height, std::vector<uint8_t>& rgba) {
    if (tris.empty() || width <= 0 || height <= 0) return false;
    // The camera looks from the front-right and above; the nose points to the picture's right.
    const Vector3 toCamera = glm::normalize(Vector3(0.85f, 0.6f, 0.55f));
    // This is level and square to the view direction: the dot product is -z*x + x*z = 0.
    const Vector3 right = glm::normalize(Vector3(-toCamera.z, 0.f, toCamera.x));
    const Vector3 up = glm::normalize(kVec3Up - toCamera * glm::dot(kVec3Up, toCamera));
    const Vector3 light = glm::normalize(toCamera + Vector3(0.f, 1.f, 0.f) - right * 0.3f);
    // An orthographic view: x and y lie in the picture, and a larger z is nearer to the camera.
    auto view = [&](const Vector3& p) { return Vector3(glm::dot(p, right), glm::dot(p, up), glm::dot(p, toCamera)); };

    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const IconTriangle& t : tris)
        for (const Vector3& p : {t.a, t.b, t.c}) {
            const Vector3 s = view(p);
            minX = std::min(minX, s.x), maxX = std::max(maxX, s.x);
            minY = std::min(minY, s.y), maxY = std::max(maxY, s.y);
        }
    const int ss = 3, W = width * ss, H = height * ss;
    const float margin = 0.07f;
    // The smaller of the two ratios is used for both axes, so the model keeps its proportions. For
    // a width of 100, W is 300 and the model may take up 300 * 0.86 = 258 samples across. The 1e-3
    // floor avoids dividing by zero for a flat model.
    const float scale = std::min(W * (1.f - 2.f * margin) / std::max(maxX - minX, 1e-3f),
                                 H * (1.f - 2.f * margin) / std::max(maxY - minY, 1e-3f));
    const float cx = (minX + maxX) * 0.5f, cy = (minY + maxY) * 0.5f;
    auto pixel = [&](const Vector3& p) {
        const Vector3 s = view(p);
        // Picture rows count downwards, hence the minus on y.
        return Vector3(W * 0.5f + (s.x - cx) * scale, H * 0.5f - (s.y - cy) * scale, s.z);
    };

    // Each sample keeps its depth and which triangle's shade covers it (-1: none).
    std::vector<float> depth(size_t(W) * H, -1e9f);
    std::vector<int32_t> owner(size_t(W) * H, -1);
    std::vector<Color> shades;
    shades.reserve(tris.size());
    for (const IconTriangle& t : tris) {
        Vector3 n = glm::cross(t.b - t.a, t.c - t.a);
        if (glm::length(n) < 1e-9f) continue;
        n = glm::normalize(n);
        // Turning the normal towards the camera makes the shade independent of the triangle's
        // winding.
        if (glm::dot(n, toCamera) < 0.f) n = -n;
        // The shade runs from 0.5 to 1.05, which is why the colour is clamped to 1 below.
        const float shade = 0.5f + 0.55f * std::max(0.f, glm::dot(n, light));
        const Color c{std::min(1.f, t.color.r * shade), std::min(1.f, t.color.g * shade),
                      std::min(1.f, t.color.b * shade), 1.f};
        const Vector3 p0 = pixel(t.a), p1 = pixel(t.b), p2 = pixel(t.c);
        // Twice the signed area. Its sign carries into `inv`, so the weights come out positive
        // inside for either winding; a triangle seen edge-on is skipped before the division.
        const float area = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
        if (std::abs(area) < 1e-6f) continue;
        const int x0 = std::max(0, int(std::floor(std::min({p0.x, p1.x, p2.x}))));
        const int x1 = std::min(W - 1, int(std::ceil(std::max({p0.x, p1.x, p2.x}))));
        const int y0 = std::max(0, int(std::floor(std::min({p0.y, p1.y, p2.y}))));
        const int y1 = std::min(H - 1, int(std::ceil(std::max({p0.y, p1.y, p2.y}))));
        const int32_t shadeIndex = int32_t(shades.size());
        shades.push_back(c);
        // The barycentric weights are affine in x along a row: worked out once per row, they
        // cost a multiply-add per sample instead of two divisions.
        const float inv = 1.f / area;
        const float dw0 = (p1.y - p2.y) * inv, dw1 = (p2.y - p0.y) * inv;
        // From the row's first sample, so no large terms cancel.
        for (int y = y0; y <= y1; ++y) {
            const float px = x0 + 0.5f, py = y + 0.5f;
            const float r0 = ((p1.x - px) * (p2.y - py) - (p2.x - px) * (p1.y - py)) * inv;
            const float r1 = ((p2.x - px) * (p0.y - py) - (p0.x - px) * (p2.y - py)) * inv;
            float* rowDepth = &depth[size_t(y) * W];
            int32_t* rowOwner = &owner[size_t(y) * W];
            for (int x = x0; x <= x1; ++x) {
                const float step = float(x - x0);
                const float w0 = r0 + dw0 * step, w1 = r1 + dw1 * step;
                const float w2 = 1.f - w0 - w1;
                // The small tolerance keeps rounding from opening gaps along an edge shared by two
                // triangles.
                if (w0 < -1e-4f || w1 < -1e-4f || w2 < -1e-4f) continue;
                const float z = w0 * p0.z + w1 * p1.z + w2 * p2.z;
                // At equal depth the triangle drawn first keeps the sample.
                if (z <= rowDepth[x]) continue;
                rowDepth[x] = z;
                rowOwner[x] = shadeIndex;
            }
        }
    }
    // Down-sample, then a dark outline around the silhouette so icons read on any card.
    rgba.assign(size_t(width) * height * 4, 0);
    std::vector<float> alpha(size_t(width) * height, 0.f);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < ss; ++sy)
                for (int sx = 0; sx < ss; ++sx) {
                    const int32_t o = owner[size_t(y * ss + sy) * W + x * ss + sx];
                    if (o < 0) continue;
                    const Color& c = shades[size_t(o)];
                    r += c.r * c.a, g += c.g * c.a, b += c.b * c.a, a += c.a;
                }
            const size_t k = size_t(y) * width + x;
            // Coverage out of nine samples: 3 covered ones give 0.33. The colour below is divided
            // by `a` instead, so the empty samples do not darken an edge.
            alpha[k] = a / float(ss * ss);
            if (a > 0.f) {
                rgba[k * 4 + 0] = uint8_t(std::lround(255.f * r / a));
                rgba[k * 4 + 1] = uint8_t(std::lround(255.f * g / a));
                rgba[k * 4 + 2] = uint8_t(std::lround(255.f * b / a));
            }
        }
    const uint8_t ink[3] = {16, 24, 48};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t k = size_t(y) * width + x;
            float near = 0.f;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    // The limit of 5 rounds the outline: an offset of (2, 1) counts, while (2, 2)
                    // gives 8 and does not.
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height || dx * dx + dy * dy > 5) continue;
                    // Reading `alpha`, which this pass does not change, keeps the outline from
                    // growing out of pixels already outlined.
                    near = std::max(near, alpha[size_t(ny) * width + nx]);
                }
            const float a = alpha[k];
            for (int i = 0; i < 3; ++i)
                rgba[k * 4 + i] = uint8_t(std::lround(rgba[k * 4 + i] * a + ink[i] * (1.f - a)));
            // An empty pixel two steps from a fully covered one becomes solid ink; one with
            // nothing near it stays transparent.
            rgba[k * 4 + 3] = uint8_t(std::lround(255.f * std::max(a, near)));
        }
    return true;
}

}  // namespace td
