#include "weapons/destroy_on_particles_done.h"

#include "engine/audio/audio_source.h"
#include "engine/render/particle_system.h"
#include "services/object_pooler.h"
#include "weapons/weapon_sound.h"

namespace td {

void DestroyOnParticlesDone::Awake() {
    particles.clear();
    gameObject().GetComponentsInChildren<ParticleSystem>(particles, true);
    source_ = GetComponent<AudioSource>();
}

// Each time the effect is shown, fresh or from its pool. The blast is picked when it sounds: a
// pool filled during loading switches its copies off before then, so it draws nothing.
void DestroyOnParticlesDone::OnEnable() {
    removalScheduled_ = false;
    if (boomAudios.empty() || !source_) return;
    DelayAction(kSoundDelay, [this] {
        source_->clip = boomAudios[size_t(Random::Range(0, int(boomAudios.size())))];
        const float v = 1.f - DistanceFromPlayer(*this) / 50.f;
        source_->volume = v > 0.f ? v * 0.9f : 0.f;
        source_->Play();
    });
}

void DestroyOnParticlesDone::Update() {
    if (removalScheduled_) return;
    for (ParticleSystem* ps : particles)
        if (ps && (ps->IsAlive() || ps->particleCount() > 0)) return;
    removalScheduled_ = true;
    // A copy from a pool goes back to it; a fresh one is removed.
    ObjectPooler* pooler = Find<ObjectPooler>(*this);
    if (pooler && pooler->Owns(gameObject()))
        DelayAction(kRemoveDelay, [this] {
            if (ObjectPooler* p = Find<ObjectPooler>(*this)) p->DestroyGameObject(&gameObject());
        });
    else
        Destroy(&gameObject(), kRemoveDelay);
}

}  // namespace td
