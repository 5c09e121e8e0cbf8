/*
 * Carries a health pickup from appearing to removal. Enabling it rolls its size, the first
 * matching trigger heals, hides the mesh and sets goneAt_, and Update removes the object once game
 * time gets there. isCollidered stops a second heal while the hidden object lingers for its sound.
 */
#include "match/health.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "match/game_manager.h"
#include "services/object_pooler.h"
#include "vehicles/car_controller.h"
#include "vehicles/car_health.h"

namespace td {

// Falls in a straight line: 1 at distance 0, 0.5 at 25, and 0 from 50 on.
float Health::VolumeAtDistance(float d) { return std::max(1.f - d / 50.f, 0.f); }

// Runs again on each reuse from the pool, so whatever the last taking left behind is undone here.
void Health::OnEnable() {
    isCollidered = false;
    goneAt_ = -1.0;
    // A pooled pickup comes back shown.
    if (meshFilter)
        if (auto* r = meshFilter->GetComponent<MeshRenderer>()) r->SetEnabled(true);
    if (Random::Range(0, 10) <= 3) {
        count = 100;
        if (meshFilter) meshFilter->sharedMesh = healthBig;
    } else {
        count = 50;
        if (meshFilter) meshFilter->sharedMesh = healthSmall;
    }
}

void Health::Start() { isCollidered = false; }

void Health::OnTriggerEnter(Collider& other) {
    if (isCollidered || !other.CompareTag("UnderAttack")) return;
    if (CarHealth* car = other.GetComponentInParent<CarHealth>()) car->Heal(count);
    isCollidered = true;
    if (meshFilter)
        if (auto* r = meshFilter->GetComponent<MeshRenderer>()) r->SetEnabled(false);
    float volume = 0.f;
    if (GameManager* gm = Find<GameManager>(*this))
        if (CarController* player = gm->match.mPlayer.get())
            volume = VolumeAtDistance(glm::length(player->transform().position() - transform().position()));
    if (auto* source = GetComponent<AudioSource>()) {
        source->volume = volume;
        source->Play();
    }
    // Gone once its sound has had half a second: back to the pool it came from, else destroyed.
    goneAt_ = Time::time + 0.5;
}

void Health::Update() {
    if (goneAt_ < 0.0 || Time::time < goneAt_ - 1e-6) return;
    // Cleared before the removal, so a further Update cannot remove the object twice.
    goneAt_ = -1.0;
    ObjectPooler* pooler = Find<ObjectPooler>(*this);
    if (pooler && pooler->Owns(gameObject())) pooler->DestroyGameObject(&gameObject());
    else Destroy(&gameObject());
}

}  // namespace td
