/*
 * Follows the CarController found on this object or a parent: its Revs set the pitch and its
 * AccelInput the volume until isDead ends the loop.
 */
#include "vehicles/car_engine_sound.h"

#include "engine/audio/audio_source.h"
#include "services/sound_manager.h"
#include "vehicles/car_controller.h"

namespace td {

void CarEngineSound::Wire() { sound_.Take(*this); }

void CarEngineSound::Awake() {
    car_ = GetComponentInParent<CarController>();
    source_ = GetComponent<AudioSource>();
}

void CarEngineSound::Update() {
    if (!car_ || !source_) return;
    if (car_->isDead) {
        // The wreck may stay a while before removal, so the flag keeps its sound to one play.
        if (wrecked_) return;
        wrecked_ = true;
        source_->Stop();
        sound_->Play(&SoundManager::carDeathSound);
        return;
    }
    source_->pitch = Mathf::Lerp(lowPitch, highPitch, car_->Revs);
    source_->volume = Mathf::Lerp(idleVolume, fullVolume, car_->AccelInput);
}

}  // namespace td
