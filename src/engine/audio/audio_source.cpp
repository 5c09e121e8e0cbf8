/*
 * Plays one main voice plus any number of overlapping one-shots through AudioEngine. Play and
 * PlayOneShot start voices, Update passes later changes of volume, pitch or group volume on to
 * them, and disabling the source stops them all.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>


namespace td {

namespace {
float Vol(float v) { return std::clamp(v, 0.f, 1.f); }
}  // namespace

void AudioSource::Play() {
    // A switched-off source stays silent, as a muted speaker would.
    if (!isActiveAndEnabled()) return;
    // Restarts the main voice only; one-shots keep sounding.
    AudioEngine::Stop(voice_);
    voice_ = {};
    if (!clip) return;
    voice_ = AudioEngine::Play(clip, Gain(1.f), pitch, loop);
    sentVolume_ = volume;
    sentPitch_ = pitch;
    sentGroup_ = AudioEngine::groupVolume(group);
}

void AudioSource::Stop() {
    AudioEngine::Stop(voice_);
    voice_ = {};
    for (auto& s : shots_) AudioEngine::Stop(s.voice);
    shots_.clear();
}

bool AudioSource::isPlaying() const { return AudioEngine::IsPlaying(voice_); }

void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float volumeScale) {
    if (!isActiveAndEnabled() || !oneShot) return;
    // Dropping finished shots here keeps the list from growing with every call.
    Prune();
    float scale = std::max(volumeScale, 0.f);
    VoiceHandle v = AudioEngine::Play(oneShot, Gain(scale), pitch, false);
    if (v) shots_.push_back({v, scale});
}

int AudioSource::oneShotsPlaying() const {
    Prune();
    return int(shots_.size());
}

void AudioSource::Prune() const {
    std::erase_if(shots_, [](const Shot& s) { return !AudioEngine::IsPlaying(s.voice); });
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

float AudioSource::Gain(float scale) const { return Vol(volume * scale) * AudioEngine::groupVolume(group); }

void AudioSource::Update() {
    const float groupVolume = AudioEngine::groupVolume(group);
    // Compares with the values last sent, so an unchanged source makes no backend calls.
    if (volume == sentVolume_ && pitch == sentPitch_ && groupVolume == sentGroup_) return;
    sentVolume_ = volume;
    sentPitch_ = pitch;
    sentGroup_ = groupVolume;
    AudioEngine::SetGain(voice_, Gain(1.f));
    AudioEngine::SetPitch(voice_, pitch);
    Prune();
    for (auto& s : shots_) {
        AudioEngine::SetGain(s.voice, Gain(s.scale));
        AudioEngine::SetPitch(s.voice, pitch);
    }
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace td
