/*
 * Keeps enabled renderers in a shared list and computes world bounds from the mesh, which is
 * looked up through the object's MeshFilter on each call.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/core/game_object.h"
#include "engine/render/registry.h"

namespace td {

void MeshRenderer::OnEnable() { EnabledList<MeshRenderer>::Add(this); }
void MeshRenderer::OnDisable() { EnabledList<MeshRenderer>::Remove(this); }

Mesh* MeshRenderer::mesh() const {
    auto* f = GetComponent<MeshFilter>();
    return f ? f->mesh() : nullptr;
}

bool MeshRenderer::GetWorldBounds(Bounds& out, const Mesh* of) const {
    const Mesh* m = of ? of : mesh();
    if (!m) return false;
    const Bounds& b = m->bounds();
    Matrix4x4 w = transform().localToWorldMatrix();
    Vector3 c = Vector3(w * Vector4(b.center, 1.f));
    // Extents of a turned, scaled box: sum of the absolute axis contributions.
    Vector3 e(0.f);
    // Column i of the matrix is where local axis i ends up. Extents (1, 1, 0) turned 45 degrees
    // about z give about (1.41, 1.41, 0).
    for (int i = 0; i < 3; ++i) {
        Vector3 axis = Vector3(w[i]) * b.extents[i];
        e += glm::abs(axis);
    }
    out.center = c;
    out.extents = e;
    return true;
}

}  // namespace td
