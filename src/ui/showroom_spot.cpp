/*
 * Projects the spot's place in the UI onto the screen, casts a camera ray through that pixel and
 * stands the model on the ray. Enabling the spot shows and places the model, and LateUpdate
 * repeats the placing.
 */
#include "ui/showroom_spot.h"

#include "engine/render/camera.h"
#include "engine/ui/ui_root.h"

namespace td {

void ShowroomSpot::OnEnable() {
    if (model) model->SetActive(true);
    Place();
}

void ShowroomSpot::OnDisable() {
    if (model) model->SetActive(false);
}

void ShowroomSpot::LateUpdate() { Place(); }

void ShowroomSpot::Place() {
    Camera* cam = Camera::main();
    UIRoot* root = GetComponentInParent<UIRoot>();
    if (!model || !cam || !root) return;
    const Vector3 local = root->transform().InverseTransformPoint(transform().position());
    const Vector2 pixel = root->RootToScreen(Vector2(local.x, local.y));
    const Ray ray = cam->ScreenPointToRay(Vector3(pixel.x, pixel.y, 0.f));
    Transform& t = model->transform();
    t.SetPosition(ray.origin + ray.direction * distance);
    // Upright towards the camera's up, facing back at the camera along the spot's ray.
    const Quaternion facing = Quat::LookRotation(-ray.direction, cam->transform().up());
    // The tilt multiplies on the right, so it turns the model about its own axes after it faces
    // the camera.
    t.SetRotation(facing * Quat::Euler(viewEuler.x, viewEuler.y, viewEuler.z));
}

}  // namespace td
