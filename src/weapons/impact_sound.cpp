#include "weapons/impact_sound.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "weapons/weapon_sound.h"

namespace td {

void ImpactSound::Awake() { source_ = GetComponent<AudioSource>(); }

void ImpactSound::OnEnable() { pending_ = true; }

// A pool makes its copies switched on and parks them at once: those never sound.
void ImpactSound::OnDisable() { pending_ = false; }

void ImpactSound::LateUpdate() {
    if (!pending_) return;
    pending_ = false;
    if (!source_) return;
    const float volume = ShotVolume(*this);
    if (volume <= 0.f) return;
    source_->volume = volume;
    source_->Play();
}

}  // namespace td
