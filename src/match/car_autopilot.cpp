/*
 * Steers the car by overriding the two input axes with a flat world direction, worked out afresh
 * each frame. Update is the sole entry: while an escape from being stuck is running it drives the
 * stored direction, otherwise ChooseDirection picks a goal and AvoidWalls bends the result. The
 * timers and the current target live in the object between frames. Everything here works in the
 * ground plane, so heights are flattened out before directions are normalised.
 */
#include "match/car_autopilot.h"

#include <cmath>
#include <limits>

#include "engine/input/input.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "match/game_manager.h"
#include "match/game_world.h"
#include "match/health.h"
#include "state/spawn_item.h"
#include "vehicles/car_controller.h"
#include "vehicles/car_health.h"

namespace td {

namespace {
Vector3 Flat(Vector3 v) {
    v.y = 0.f;
    return v;
}
}  // namespace

// Update sets the axes and never clears them, even without a car, so they are handed back here.
void CarAutopilot::OnDisable() {
    Input::ClearAxisOverride("Horizontal");
    Input::ClearAxisOverride("Vertical");
}

void CarAutopilot::Update() {
    GameManager* gm = Find<GameManager>(*this);
    CarController* self = gm ? gm->match.mPlayer.get() : nullptr;
    // With no living car the axes are held at zero, so the last direction does not linger.
    if (!self || self->isDead) {
        Input::SetAxisOverride("Horizontal", 0.f);
        Input::SetAxisOverride("Vertical", 0.f);
        return;
    }
    // Pinned against something for a while: drive out the most open way for a moment.
    slowFor_ = self->CurrentSpeed() < 2.f ? slowFor_ + Time::deltaTime : 0.f;
    // One frame at speed 2 or more resets the timer, so the 1.2 s must be unbroken. It keeps
    // counting during the escape: a car that crawls through all 1.5 s qualifies again at once and
    // gets a newly measured direction.
    if (unstickLeft_ <= 0.f && slowFor_ > 1.2f) {
        unstickDirection_ = Unstick(*self);
        unstickLeft_ = 1.5f;
        slowFor_ = 0.f;
    }
    Vector3 dir;
    if (unstickLeft_ > 0.f) {
        unstickLeft_ -= Time::deltaTime;
        dir = unstickDirection_;
    } else {
        // The escape direction skips this step, because AvoidWalls measures along the car's nose
        // and could bend it back.
        dir = AvoidWalls(*self, ChooseDirection(*self, self->GetComponent<CarHealth>()));
    }
    lastDirection = dir;
    Input::SetAxisOverride("Horizontal", dir.x);
    Input::SetAxisOverride("Vertical", dir.z);
}

// Needs a GameManager in the world, which Update has checked before calling. `health` may be null;
// then pickups are ignored.
Vector3 CarAutopilot::ChooseDirection(CarController& self, CarHealth* health) {
    GameManager* gm = Find<GameManager>(*this);
    const Vector3 at = self.transform().position();

    // Hurt: the nearest pickup on the arena, if one is near enough.
    if (health && health->health < hurtFraction * health->healthMax && gm->currentGameWorld) {
        // Starting from the radius makes it the limit: a pickup at exactly 60 is already too far.
        float best = pickupSearchRadius;
        Vector3 goal{0.f};
        bool found = false;
        for (SpawnItem* spot : gm->currentGameWorld->spawnItems) {
            if (!spot) continue;
            Health* pickup = spot->GetComponentInChildren<Health>();
            if (!pickup || pickup->isCollidered) continue;
            float d = glm::length(Flat(pickup->transform().position() - at));
            if (d < best) {
                best = d;
                goal = pickup->transform().position();
                found = true;
            }
        }
        // Returning here also freezes the retarget timer while a pickup is the goal.
        if (found) return Vec3::Normalized(Flat(goal - at));
    }

    // Otherwise the nearest opponent, re-chosen every second.
    retargetTimer_ -= Time::deltaTime;
    // With no opponent found the target stays empty, so the search repeats each frame instead of
    // each second.
    if (!target_ || target_->isDead || retargetTimer_ <= 0.f) {
        retargetTimer_ = 1.f;
        target_.reset();
        float best = std::numeric_limits<float>::max();
        for (const GameCarData& car : gm->match.carsInGame) {
            CarController* c = car.controller.get();
            if (!c || c == &self || c->isDead) continue;
            if (std::fabs(c->transform().position().y - at.y) > 4.f) continue;  // not on our floor
            float d = glm::length(Flat(c->transform().position() - at));
            if (d < best) {
                best = d;
                target_ = c;
            }
        }
    }
    if (!target_) return Vec3::Normalized(Flat(self.transform().forward()));

    Vector3 toTarget = Flat(target_->transform().position() - at);
    float d = glm::length(toTarget);
    // On top of the target there is no direction to divide out, so the car's own heading stands
    // in.
    Vector3 towards = d > 1e-3f ? toTarget / d : Vec3::Normalized(Flat(self.transform().forward()));
    if (d > orbitDistance) return towards;
    // Close in: circle the target so the turret keeps firing without ramming it.
    Vector3 around = glm::cross(kVec3Up, towards);
    // With orbitDistance 14, a distance of 14 gives 1 and pulls inward by 0.5, 10.5 gives 0.5 and
    // circles purely sideways, and 7 gives 0 and pushes outward by 0.5. The orbit therefore
    // settles nearer 10.5 than 14.
    float inward = Mathf::InverseLerp(orbitDistance * 0.5f, orbitDistance, d);
    return Vec3::Normalized(around + towards * (inward - 0.5f));
}

// Casts eight rays 45 degrees apart, starting from world forward, and returns the one with the
// most room. Cars and crash items count as obstacles here, unlike in AvoidWalls, since they can
// pin the car too.
Vector3 CarAutopilot::Unstick(CarController& self) const {
    static const int mask = LayerMask::GetMask({"StaticObstacle", "Car", "CrashItem"});
    const Vector3 origin = self.transform().position() + Vector3(0.f, 0.6f, 0.f);
    QueryIgnore ignore(self.GetComponent<Rigidbody>());
    Vector3 best = -Vec3::Normalized(Flat(self.transform().forward()));
    float bestRoom = -1.f;
    for (int i = 0; i < 8; ++i) {
        Vector3 d = Vec3::RotateAround(kVec3Forward, kVec3Up, 45.f * float(i));
        RaycastHit hit;
        float room = Physics::Raycast(origin, d, 30.f, mask, &hit, ignore, QueryTriggerInteraction::Ignore) ? hit.distance
                                                                                                         : 30.f;
        // Strictly greater, so among equally open ways the first one tried wins.
        if (room > bestRoom) {
            bestRoom = room;
            best = d;
        }
    }
    return best;
}

Vector3 CarAutopilot::AvoidWalls(CarController& self, Vector3 desired) const {
    static const int mask = LayerMask::GetMask("StaticObstacle");
    const Vector3 origin = self.transform().position() + Vector3(0.f, 0.6f, 0.f);
    const Vector3 forward = Vec3::Normalized(Flat(self.transform().forward()));
    // Without this the rays, which start inside the car, could hit its own colliders.
    QueryIgnore ignore(self.GetComponent<Rigidbody>());
    auto clearance = [&](float angle) {
        RaycastHit hit;
        Vector3 d = Vec3::RotateAround(forward, kVec3Up, angle);
        if (Physics::Raycast(origin, d, lookAhead, mask, &hit, ignore, QueryTriggerInteraction::Ignore))
            return hit.distance;
        return lookAhead;
    };
    float ahead = clearance(0.f);
    // A miss returns exactly lookAhead, so a clear view leaves the direction untouched and saves
    // the two side rays.
    if (ahead >= lookAhead) return desired;
    float left = clearance(-40.f), right = clearance(40.f);
    // The nearer the wall, the harder the turn toward the open side.
    float urgency = 1.f - ahead / lookAhead;
    // A wall 3 away with lookAhead 9 gives urgency 0.67: the escape points 100 degrees off the
    // nose and takes 0.8 of the blend below. At contact that becomes 120 degrees and the whole
    // blend. Equal sides turn toward the positive angle.
    Vector3 escape = Vec3::RotateAround(forward, kVec3Up, (right >= left ? 1.f : -1.f) * (60.f + 60.f * urgency));
    return Vec3::Normalized(Vec3::Lerp(desired, escape, 0.4f + 0.6f * urgency));
}

}  // namespace td
