/*
 * Update tests in a fixed order: a fall below floorY, then a position past the wall, then time
 * spent without wheel contact, and the first that applies ends the frame's work. A fall drains the
 * car's health through CarHealth::Hurt, while the other two go to Rescue. The wall test and Rescue
 * need a MatchState; without one, neither moves the car.
 */
#include "vehicles/out_of_bounds.h"

#include <cmath>
#include <limits>

#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "state/match_state.h"
#include "state/spawn_item.h"
#include "vehicles/car_controller.h"
#include "vehicles/car_health.h"

namespace td {

void OutOfBounds::Update() {
    if (wrecked_) return;
    CarHealth* health = Own(health_);
    if (transform().position().y < floorY) {
        // A car with no health left is not counted or hurt again.
        if (!health || health->health <= 0.f) return;
        wrecked_ = true;
        Debug::LogWarning(Concat(gameObject().name(), " left the arena and is wrecked"));
        if (MatchState* match = Find<MatchState>(*this)) ++match->stats.carsLeftArena;
        health->Hurt(health->health + 1.f, nullptr);
        return;
    }
    CarController* car = Own(car_);
    if (!car || car->isDead) return;
    // Squeezed through a wall by another car: back inside at once, before it can fall.
    if (MatchState* gm = Find<MatchState>(*this)) {
        const Vector2 half = gm->GameWorldHalfSize();
        const Vector3 at = transform().position();
        // half.y is the extent along z. A half.x of 0 turns the test off; at 50, the car is put
        // back beyond 51.
        if (half.x > 0.f && (std::fabs(at.x) > half.x + kWallSlack || std::fabs(at.z) > half.y + kWallSlack)) {
            Debug::LogWarning(Concat(gameObject().name(), " got through the arena's wall and is set back inside"));
            ++gm->stats.carsPutBack;
            Rescue();
            return;
        }
    }
    bool anyGrounded = false, anyWheel = false;
    for (WheelCollider* w : car->m_WheelColliders)
        if (w) {
            anyWheel = true;
            anyGrounded = anyGrounded || w->isGrounded();
        }
    // A single frame with a wheel down or a speed of 2 or more restarts the count.
    stranded_ = anyWheel && !anyGrounded && car->CurrentSpeed() < 2.f ? stranded_ + Time::deltaTime : 0.f;
    if (stranded_ >= strandedSeconds) Rescue();
}

void OutOfBounds::Rescue() {
    // Cleared before the early returns, so a failed rescue waits another strandedSeconds.
    stranded_ = 0.f;
    MatchState* gm = Find<MatchState>(*this);
    if (!gm) return;
    const Vector3 at = transform().position();
    SpawnItem* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (SpawnItem* spot : gm->GetGameWorldSpawnItems()) {
        if (!spot) continue;
        float d = glm::length(spot->transform().position() - at);
        if (d < bestDistance) {
            bestDistance = d;
            best = spot;
        }
    }
    if (!best) return;
    ++rescues_;
    // Keeping only the yaw stands a tipped car upright.
    float yaw = Quat::EulerAngles(transform().rotation()).y;
    transform().SetPositionAndRotation(best->transform().position() + Vector3(0.f, 0.5f, 0.f), Quat::Euler(0.f, yaw, 0.f));
    if (Rigidbody* body = GetComponent<Rigidbody>()) {
        body->SetVelocity(Vector3(0.f));
        body->SetAngularVelocity(Vector3(0.f));
    }
}

}  // namespace td
