/*
 * Pushes an arena's ambient light, sky colour and navigation mesh into engine-wide settings when
 * its objects are enabled, and turns spinning objects by elapsed time.
 */
#include "scene/arena_parts.h"

#include "engine/nav/nav_mesh.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"

namespace td {

void ArenaLighting::OnEnable() {
    RenderSettings::ambientLight = ambient;
    RenderSettings::fogColor = sky;
    if (Camera* cam = Camera::main()) cam->backgroundColor = sky;
}

void ArenaNavigation::OnEnable() {
    if (baked) NavMesh::SetActive(navMeshName);
}

}  // namespace td

namespace td {

void Spinner::Update() { transform().Rotate(kVec3Up, degreesPerSecond * Time::deltaTime); }

}  // namespace td
