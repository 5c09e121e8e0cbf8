/*
 * Passes a listener's life cycle on to AudioEngine, which keeps the state and recomputes the gain
 * at each change; the volume object stores nothing and reads or writes the engine's value.
 */
#include "engine/audio/audio_listener.h"

#include "engine/audio/audio_engine.h"

namespace td {

AudioListener::GlobalVolume::operator float() const { return AudioEngine::globalVolume(); }

AudioListener::GlobalVolume& AudioListener::GlobalVolume::operator=(float v) {
    AudioEngine::SetGlobalVolume(v);
    return *this;
}

// Counts as alive before being enabled, so a listener that wakes up disabled mutes the world.
void AudioListener::Awake() { AudioEngine::ListenerAlive(this, true); }
void AudioListener::OnEnable() { AudioEngine::ListenerEnabled(this, true); }
void AudioListener::OnDisable() { AudioEngine::ListenerEnabled(this, false); }
void AudioListener::OnDestroy() { AudioEngine::ListenerAlive(this, false); }

}  // namespace td
