#include "match/health.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "match/game_manager.h"

namespace td {

float Health::VolumeAtDistance(float d) { return std::max(1.f - d / 50.f, 0.f); }

void Health::OnEnable() {
    isCollidered = false;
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
    // Healing the car lands with the car's health component.
    isCollidered = true;
    if (meshFilter)
        if (auto* r = meshFilter->GetComponent<MeshRenderer>()) r->SetEnabled(false);
    (void)VolumeAtDistance(0.f);
}

}  // namespace td
