// A mesh on an object (MeshFilter) and what draws it (MeshRenderer). Switching the renderer off
// hides the mesh; its enabled flag is what "shown" means.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace td {

class MeshFilter final : public Component {
public:
    MeshFilter() = default;
    explicit MeshFilter(std::shared_ptr<Mesh> m) : sharedMesh(std::move(m)) {}
    std::shared_ptr<Mesh> sharedMesh;
    Mesh* mesh() const { return sharedMesh.get(); }
};

class MeshRenderer final : public Behaviour {
public:
    MeshRenderer() = default;
    explicit MeshRenderer(std::shared_ptr<Material> m) : sharedMaterial(std::move(m)) {}

    std::shared_ptr<Material> sharedMaterial;
    bool castShadows = true;
    bool receiveShadows = true;
    // Multiplies the material's alpha. Below 1 the mesh draws blended after the opaque ones, its
    // nearest surface only, so a faded shape reads as one sheet of glass rather than a tangle of
    // inner faces. Its shadow stays as it is.
    float opacity = 1.f;
    // Throws its shadow but is never drawn by a camera (one merged caster for many shapes that
    // draw on their own).
    bool shadowsOnly = false;
    // Drawn into the shadow map in the mesh's place: a plainer stand-in of the same outline (a
    // wheel's tyre with fewer sides and no hub). None: the mesh itself casts.
    std::shared_ptr<Mesh> shadowMesh;

    const Material& material() const { return sharedMaterial ? *sharedMaterial : *Material::Default(); }
    // The mesh's bounds (or those of `of`) carried into world space (an axis-aligned box around
    // the turned box). False when there is no mesh filter or mesh.
    bool GetWorldBounds(Bounds& out, const Mesh* of = nullptr) const;
    Mesh* mesh() const;
    // What goes into the shadow map: the stand-in if there is one, else the mesh.
    Mesh* castingMesh() const { return shadowMesh ? shadowMesh.get() : mesh(); }

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace td
