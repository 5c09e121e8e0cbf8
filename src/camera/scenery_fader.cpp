#include "camera/scenery_fader.h"

#include <algorithm>

#include "engine/physics/collider.h"
#include "engine/physics/layer_mask.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/registry.h"
#include "state/match_state.h"
#include "vehicles/car_controller.h"

namespace td {

namespace {

// Used when the car has no body collider to measure: about a car's half size.
constexpr Vector3 kCarHalfSize{1.1f, 0.8f, 2.1f};

// The car's box in the world: its body collider's, else a car-sized box at its position.
Bounds CarBox(const CarController& car) {
    if (car.carBodyTrigger)
        if (const Collider* c = car.carBodyTrigger->GetComponent<Collider>())
            if (c->isActiveAndEnabled()) return c->bounds();
    Bounds b;
    b.center = car.transform().position() + Vector3(0.f, kCarHalfSize.y, 0.f);
    b.extents = kCarHalfSize;
    return b;
}

}  // namespace

void SceneryFader::Awake() {
    if (sceneryLayer < 0) sceneryLayer = LayerMask::NameToLayer("StaticObstacle");
}

bool SceneryFader::Covers(const Vector3& from, const Vector3& to, const Vector3& widen, const Bounds& bounds) {
    // Sweeping a box along the line is the same as the bare line against the bounds grown by
    // that box: a slab test on the segment.
    const Vector3 lo = bounds.min() - widen, hi = bounds.max() + widen;
    const Vector3 d = to - from;
    float enter = 0.f, leave = 1.f;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-6f) {
            if (from[i] < lo[i] || from[i] > hi[i]) return false;
            continue;
        }
        float t0 = (lo[i] - from[i]) / d[i], t1 = (hi[i] - from[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) return false;
    }
    return true;
}

void SceneryFader::LateUpdate() {
    // Opacity only changes a picture; with nothing drawing, a fade would be work nobody sees. The
    // first drawn frame eases from wherever the fades stood, as after any cut.
    if (!gameObject().world().drawing()) return;
    Camera* cam = mCamera.get();
    if (!cam) cam = Camera::main();
    MatchState* gm = Find<MatchState>(*this);
    const CarController* car = gm ? gm->mPlayer.get() : nullptr;
    const bool looking = cam && car && cam->isActiveAndEnabled();
    Vector3 eye{0.f}, carCentre{0.f}, carHalf{0.f};
    if (looking) {
        eye = cam->transform().position();
        const Bounds box = CarBox(*car);
        carCentre = box.center;
        carHalf = box.extents;
    }
    const float step = fadeTime > 0.f ? (1.f - fadedOpacity) / fadeTime * Time::deltaTime : 1.f;
    for (MeshRenderer* r : EnabledList<MeshRenderer>::All()) {
        if (r->gameObject().layer() != sceneryLayer || r->shadowsOnly) continue;
        bool covering = false;
        Bounds b;
        if (looking && r->GetWorldBounds(b)) covering = Covers(eye, carCentre, carHalf, b);
        const float target = covering ? fadedOpacity : 1.f;
        if (r->opacity != target) r->opacity = Mathf::MoveTowards(r->opacity, target, step);
    }
}

void SceneryFader::OnDisable() {
    // Nothing stays faded once nobody eases it back.
    for (MeshRenderer* r : EnabledList<MeshRenderer>::All())
        if (r->gameObject().layer() == sceneryLayer) r->opacity = 1.f;
}

}  // namespace td
