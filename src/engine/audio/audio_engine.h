// The one mixer of the process. Until a device is opened (OpenDevice, done by the app for a
// window) sounds go to a recording backend, so headless runs and tests are silent and need no
// sound card. The gain every voice is heard at is AudioListener::volume, or 0 while listeners
// exist and none is enabled.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/audio/audio_backend.h"
#include "engine/audio/recording_audio_backend.h"

namespace td {

class AudioListener;

// Which mixer slider a voice answers to.
enum class SoundGroup : uint8_t { Effects, Interface };
constexpr int kSoundGroups = 2;

class AudioEngine {
public:
    // Opens OpenAL Soft's default device. When that fails it logs one line and keeps playing
    // into the recording backend. Returns whether a device is open.
    static bool OpenDevice();
    // Puts a fresh recording backend in place and returns it (tests).
    // Tests keep every start; the silent stand-in of headless runs and of a window without a
    // sound device keeps only the latest kSilentKeepPlayed, so memory stays flat.
    static constexpr size_t kSilentKeepPlayed = 1024;
    static RecordingAudioBackend& UseRecording(size_t keepPlayed = RecordingAudioBackend::kKeepEverything);
    static void Install(std::unique_ptr<AudioBackend> backend);
    static AudioBackend& backend();
    // The recording backend when it is the one in use, else null.
    static RecordingAudioBackend* recording();
    // Closes the device; back to a fresh recording backend.
    static void Shutdown();

    // Voices; handles from a replaced backend read as stopped.
    static VoiceHandle Play(const AudioClipPtr& clip, float gain, float pitch, bool loop);
    static void Stop(VoiceHandle v);
    static bool IsPlaying(VoiceHandle v);
    static void SetGain(VoiceHandle v, float gain);
    static void SetPitch(VoiceHandle v, float pitch);

    // Every voice sounding now holds where it is until ResumeAll (a paused match); sounds
    // started meanwhile (the pause panel's clicks) play as usual.
    static void PauseAll();
    static void ResumeAll();
    static bool paused();

    // What reaches the ears: global volume × the master slider, silenced while every listener
    // is disabled. It goes to the listener's gain, so sounds already playing follow at once.
    static float masterGain();
    static float globalVolume();
    static void SetGlobalVolume(float volume);
    // The player's mixer, 0 … 1 each (0 is silent). A group's volume scales the gain of each
    // voice of that group; sources send it with the voice's own volume and follow a change on
    // their next update.
    static float masterVolume();
    static void SetMasterVolume(float volume);
    static float groupVolume(SoundGroup group);
    static void SetGroupVolume(SoundGroup group, float volume);

    // Listener bookkeeping (AudioListener calls these).
    static void ListenerAlive(const AudioListener* l, bool alive);
    static void ListenerEnabled(const AudioListener* l, bool enabled);

    static void Reset();

private:
    static void PushMasterGain();
};

}  // namespace td
