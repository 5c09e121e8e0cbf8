#include "ui/character.h"

#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"

namespace td {

void Character::Awake() {
    shader = Material::Lit();
    // Vertex colours times a deep blue-grey: the shape stays readable, the paint does not.
    if (!shaderBlack) shaderBlack = Material::Lit(Color(0.1f, 0.11f, 0.14f, 1.f));
    Apply();
}

void Character::SetLock(bool locked) {
    isLock = locked;
    Apply();
}

void Character::Apply() {
    const std::shared_ptr<Material>& look = isLock ? shaderBlack : shader;
    if (!look) return;
    for (MeshRenderer* r : charMeshes)
        if (r) r->sharedMaterial = look;
}

}  // namespace td
