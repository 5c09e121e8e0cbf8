#include "weapons/destroy_on_particles_done.h"

#include "engine/audio/audio_source.h"
#include "engine/render/particle_system.h"
#include "weapons/weapon_sound.h"

namespace td {

void DestroyOnParticlesDone::Awake() {
    particles.clear();
    gameObject().GetComponentsInChildren<ParticleSystem>(particles, true);
    if (boomAudios.empty()) return;
    auto* source = GetComponent<AudioSource>();
    if (!source) return;
    source->clip = boomAudios[size_t(Random::Range(0, int(boomAudios.size())))];
    DelayAction(kSoundDelay, [this, source] {
        const float v = 1.f - DistanceFromPlayer(transform().position()) / 50.f;
        source->volume = v > 0.f ? v * 0.9f : 0.f;
        source->Play();
    });
}

void DestroyOnParticlesDone::Update() {
    if (removalScheduled_) return;
    for (ParticleSystem* ps : particles)
        if (ps && (ps->IsAlive() || ps->particleCount() > 0)) return;
    removalScheduled_ = true;
    Destroy(&gameObject(), kRemoveDelay);
}

}  // namespace td
