// Plays clips on a game object. `Play` restarts this source's own voice; `PlayOneShot` starts an
// extra voice that overlaps whatever the source is already playing. Volume and pitch changes
// reach the sounding voice on the next frame (the engine tone follows the revs this way).
#pragma once

#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_engine.h"
#include "engine/core/component.h"

namespace td {

class AudioSource : public Behaviour {
public:
    AudioClipPtr clip;
    float volume = 1.f;   // 0 … 1
    float pitch = 1.f;    // playback rate, > 0
    bool loop = false;
    bool playOnAwake = false;  // plays `clip` each time the source is enabled
    // The mixer slider this source answers to (the interface player is the one Interface source).
    SoundGroup group = SoundGroup::Effects;

    // Restarts `clip` from the beginning on this source's voice.
    void Play();
    // Stops this source's voice and its one-shots.
    void Stop();
    // This source's own voice (not the one-shots) is sounding.
    bool isPlaying() const;
    // `clip` once at volume × volumeScale, overlapping everything else.
    void PlayOneShot(const AudioClipPtr& oneShot, float volumeScale = 1.f);
    // One-shots of this source still sounding.
    int oneShotsPlaying() const;
    // This source's own voice (tests read what the mixer holds for it).
    VoiceHandle voice() const { return voice_; }

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

private:
    struct Shot {
        VoiceHandle voice;
        float scale;
    };
    void Prune() const;

    VoiceHandle voice_;
    mutable std::vector<Shot> shots_;
    float Gain(float scale) const;
    float sentVolume_ = -1.f, sentPitch_ = -1.f, sentGroup_ = -1.f;
};

}  // namespace td
