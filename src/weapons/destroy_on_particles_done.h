// On a wreck's explosion: plays one of its blast sounds, scaled by the distance to the player's
// car, and once all its particles are spent gives the effect back to its pool (or removes a
// fresh copy).
#pragma once

#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/engine.h"

namespace td {

class AudioSource;
class ParticleSystem;

class DestroyOnParticlesDone : public Behaviour {
public:
    std::vector<ParticleSystem*> particles;
    // Template data: one is picked at random.
    std::vector<AudioClipPtr> boomAudios;

    static constexpr float kSoundDelay = 0.04f;
    static constexpr float kRemoveDelay = 0.2f;

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    bool removalScheduled() const { return removalScheduled_; }

private:
    bool removalScheduled_ = false;
    AudioSource* source_ = nullptr;  // our own component
};

}  // namespace td
