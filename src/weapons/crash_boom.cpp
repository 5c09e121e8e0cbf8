/*
 * OnEnable starts two independent routines, so a blast without an AudioSource still goes back to
 * its pool.
 */
#include "weapons/crash_boom.h"

#include "engine/audio/audio_source.h"
#include "services/object_pooler.h"
#include "weapons/weapon_sound.h"

namespace td {

void CrashBoom::OnEnable() {
    StartCoroutine(PlaySoundLater());
    StartCoroutine(ReturnLater());
}

Routine CrashBoom::PlaySoundLater() {
    co_await WaitForSeconds(kSoundDelay);
    if (auto* source = GetComponent<AudioSource>()) {
        // Set just before playing, so the volume fits the moment the sound starts.
        source->volume = ShotVolume(*this);
        source->Play();
    }
}

Routine CrashBoom::ReturnLater() {
    co_await WaitForSeconds(kReturnDelay);
    ObjectPooler::ReturnOrSwitchOff(*this);
}

}  // namespace td
