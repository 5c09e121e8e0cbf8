/*
 * The mesh renderer's enabled flag doubles as the prop's state: Start finds the renderer, intact
 * reads the flag and OnTriggerEnter clears it, so a prop goes off once.
 */
#include "weapons/crash_item.h"

#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/screen.h"
#include "services/object_pooler.h"

namespace td {

void CrashItem::Start() {
    meshRenderer = GetComponent<MeshRenderer>();
    if (!meshRenderer) meshRenderer = GetComponentInChildren<MeshRenderer>(true);
}

void CrashItem::Wire() { pools_.Take(*this); }

// A prop without a renderer counts as not intact and never goes off.
bool CrashItem::intact() const { return meshRenderer && meshRenderer->enabled(); }

void CrashItem::OnTriggerEnter(Collider& other) {
    if (!intact() || !other.CompareTag("UnderAttack")) return;
    Camera* cam = Camera::main();
    if (!cam) return;
    const Vector3 at = transform().position();
    const Vector3 sp = cam->WorldToScreenPoint(at);
    screenPoint = Vector2(sp.x, sp.y);
    // A point behind the camera projects mirrored onto the screen; it is not in view.
    if (sp.z <= 0.f) return;
    // The edges count as in view: on a screen 1280 wide, x = 1280 still passes.
    if (sp.x < 0.f || sp.x > float(Screen::width) || sp.y < 0.f || sp.y > float(Screen::height)) return;
    // Hidden before the pool is asked, so the prop vanishes even when no blast comes back.
    meshRenderer->SetEnabled(false);
    GameObject* boom = pools_->GetPooledGameObject("CrashBoom");
    if (!boom) return;
    boom->transform().SetLocalRotation(Quat::Euler(-90.f, 0.f, 0.f));
    boom->transform().SetPosition(at);
}

}  // namespace td
