/*
 * Keeps one backend for the whole process and passes every voice call on to it. Play stamps each
 * handle with the current epoch, and later calls act only while that epoch still matches, so
 * handles outlive a backend change harmlessly. Install swaps backends; after Shutdown or Reset
 * there is none until a call that needs one creates a silent recording backend. Global volume,
 * master slider and listener state are combined into one gain, which is pushed to the backend
 * whenever one of them is set here.
 */
#include "engine/audio/audio_engine.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/audio/openal_audio_backend.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/static_reset.h"
#include "engine/core/world.h"

namespace td {

namespace {

// The epoch starts at 1 so that a default handle, with epoch 0, never matches.
struct State {
    std::unique_ptr<AudioBackend> backend;
    uint32_t epoch = 1;
    float volume = 1.f;
    float master = 1.f;
    float groups[kSoundGroups] = {1.f, 1.f};
    bool paused = false;
};

// The device is the process's; the ears belong to each world and go with it.
struct WorldListeners {
    // Borrowed pointers: a listener must be taken out before it is destroyed. Everything in
    // enabled is also in alive.
    std::vector<const AudioListener*> alive, enabled;
};

State& S() {
    static State s;
    return s;
}

// The epoch needs no step here, because Install and Reset already advanced it when they left the
// backend empty.
void Ensure() {
    if (!S().backend) S().backend = std::make_unique<RecordingAudioBackend>(AudioEngine::kSilentKeepPlayed);
}

bool Current(VoiceHandle v) { return v && v.epoch == S().epoch && S().backend; }

// Adding twice or removing something absent changes nothing, so listener calls may repeat.
void SetMember(std::vector<const AudioListener*>& set, const AudioListener* l, bool in) {
    auto it = std::find(set.begin(), set.end(), l);
    if (in && it == set.end()) set.push_back(l);
    if (!in && it != set.end()) set.erase(it);
}

TD_STATIC_RESET([] { AudioEngine::Reset(); });

}  // namespace

// The new epoch matters because another backend may hand out the same slot and generation again. A
// new backend holds no paused voices, hence the cleared flag, and has not been told the gain yet,
// hence the push.
void AudioEngine::Install(std::unique_ptr<AudioBackend> backend) {
    State& s = S();
    s.backend.reset();  // the old device closes before a new one opens
    s.backend = std::move(backend);
    s.paused = false;
    ++s.epoch;
    PushMasterGain();
}

bool AudioEngine::OpenDevice() {
    std::string error;
    auto al = OpenALAudioBackend::OpenDevice(&error);
    if (!al) {
        Debug::LogWarning(Concat("audio: ", error, "; playing silently"));
        UseRecording(kSilentKeepPlayed);
        return false;
    }
    Debug::Log(Concat("audio: ", al->deviceName()));
    Install(std::move(al));
    return true;
}

// The reference is taken before the move and stays valid only until this backend is replaced, shut
// down or reset.
RecordingAudioBackend& AudioEngine::UseRecording(size_t keepPlayed) {
    auto rec = std::make_unique<RecordingAudioBackend>(keepPlayed);
    RecordingAudioBackend& ref = *rec;
    Install(std::move(rec));
    return ref;
}

AudioBackend& AudioEngine::backend() {
    Ensure();
    return *S().backend;
}

RecordingAudioBackend* AudioEngine::recording() {
    Ensure();
    return dynamic_cast<RecordingAudioBackend*>(S().backend.get());
}

void AudioEngine::Shutdown() { Install(nullptr); }

// A null clip gives an empty handle. The gain passed on leaves out the master gain, which the
// backend applies to all voices by itself.
VoiceHandle AudioEngine::Play(const AudioClipPtr& clip, float gain, float pitch, bool loop) {
    if (!clip) return {};
    Ensure();
    VoiceHandle v = S().backend->Start(clip, std::clamp(gain, 0.f, 1.f), std::max(pitch, 0.01f), loop);
    if (v) v.epoch = S().epoch;
    return v;
}

void AudioEngine::Stop(VoiceHandle v) {
    if (Current(v)) S().backend->Stop(v);
}

bool AudioEngine::IsPlaying(VoiceHandle v) { return Current(v) && S().backend->IsPlaying(v); }

void AudioEngine::SetGain(VoiceHandle v, float gain) {
    if (Current(v)) S().backend->SetGain(v, std::clamp(gain, 0.f, 1.f));
}

void AudioEngine::SetPitch(VoiceHandle v, float pitch) {
    if (Current(v)) S().backend->SetPitch(v, std::max(pitch, 0.01f));
}

void AudioEngine::PauseAll() {
    Ensure();
    // A second pause must not reach the backend, or it would also hold sounds started since the
    // first one.
    if (S().paused) return;
    S().paused = true;
    S().backend->PauseAll();
}

void AudioEngine::ResumeAll() {
    if (!S().paused) return;
    S().paused = false;
    if (S().backend) S().backend->ResumeAll();
}

bool AudioEngine::paused() { return S().paused; }

// With volume 0.5 and master 0.8 this gives 0.4. Muting needs at least one listener alive and none
// enabled; without a world or listeners the sound stays audible.
float AudioEngine::masterGain() {
    const World* w = World::Current();
    const WorldListeners* ears = w ? w->FindLocal<WorldListeners>() : nullptr;
    const bool muted = ears && !ears->alive.empty() && ears->enabled.empty();
    return muted ? 0.f : S().volume * S().master;
}

float AudioEngine::globalVolume() { return S().volume; }

void AudioEngine::SetGlobalVolume(float volume) {
    S().volume = std::clamp(volume, 0.f, 1.f);
    PushMasterGain();
}

float AudioEngine::masterVolume() { return S().master; }

void AudioEngine::SetMasterVolume(float volume) {
    S().master = std::clamp(volume, 0.f, 1.f);
    PushMasterGain();
}

float AudioEngine::groupVolume(SoundGroup group) {
    const int g = int(group);
    return g >= 0 && g < kSoundGroups ? S().groups[g] : 1.f;
}

// Nothing is pushed here: sources multiply the group volume into their own gain and notice the
// change in Update. An unknown group is ignored, and reads back as 1.
void AudioEngine::SetGroupVolume(SoundGroup group, float volume) {
    const int g = int(group);
    if (g >= 0 && g < kSoundGroups) S().groups[g] = std::clamp(volume, 0.f, 1.f);
}

void AudioEngine::ListenerAlive(const AudioListener* l, bool alive) {
    WorldListeners& ears = l->gameObject().world().Local<WorldListeners>();
    SetMember(ears.alive, l, alive);
    if (!alive) SetMember(ears.enabled, l, false);
    PushMasterGain();
}

void AudioEngine::ListenerEnabled(const AudioListener* l, bool enabled) {
    WorldListeners& ears = l->gameObject().world().Local<WorldListeners>();
    // Also marks the listener alive, so enabled stays a subset of alive even if this call comes
    // first. Disabling leaves it alive, which is what lets masterGain mute.
    if (enabled) SetMember(ears.alive, l, true);
    SetMember(ears.enabled, l, enabled);
    PushMasterGain();
}

void AudioEngine::PushMasterGain() {
    if (S().backend) S().backend->SetMasterGain(masterGain());
}

void AudioEngine::Reset() {
    State& s = S();
    s.backend.reset();
    // Saved before the state is replaced, since a fresh State would restart at 1 and old handles
    // could match again.
    uint32_t epoch = s.epoch + 1;  // handles from before never match again
    s = State{};
    s.epoch = epoch;
}

}  // namespace td
