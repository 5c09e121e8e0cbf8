#include "vehicles/trail_effect.h"

#include "engine/physics/wheel_collider.h"
#include "engine/render/particle_system.h"
#include "vehicles/car_controller.h"

namespace td {

void TrailEffect::Awake() {
    car_ = GetComponentInParent<CarController>();
    particles_ = GetComponent<ParticleSystem>();
}

void TrailEffect::Update() {
    if (!car_ || !particles_) return;
    // Dust is only ever looked at, and a looping cloud stays alive either way: with nothing
    // drawing it throws none up, and starts again the first frame something draws.
    if (!gameObject().world().drawing()) {
        particles_->rateOverTime = 0.f;
        return;
    }
    bool grounded = false;
    for (int i = 2; i < 4; ++i)
        if (WheelCollider* w = car_->m_WheelColliders[size_t(i)]; w && w->isGrounded()) grounded = true;
    particles_->rateOverTime = grounded ? maxRate * Mathf::Clamp01(car_->CurrentSpeed() / fullRateSpeed) : 0.f;
}

}  // namespace td
