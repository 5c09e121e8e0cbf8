// A backend with no device: it keeps the voices' state (they end after their length in game
// time) and lists every start, for tests and headless runs.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace td {

struct PlayedSound {
    std::string clip;
    float volume = 0.f;        // the voice's own gain when it started
    float pitch = 1.f;
    bool loop = false;
    double time = 0.0;         // game time at the start
    float audibleVolume = 0.f; // volume × the listener's gain at the start
};

struct SoundingVoice {
    std::string clip;
    float volume = 0.f;
    float pitch = 1.f;
    bool loop = false;
    float audibleVolume = 0.f;  // volume × the listener's gain now
};

class RecordingAudioBackend : public AudioBackend {
public:
    static constexpr size_t kKeepEverything = size_t(-1);
    // `keepPlayed` bounds the list of starts: past it the older half is dropped, so a long run
    // (headless matches, a window without a sound device) stays flat. Tests keep everything.
    // Room for a busy match's voices and a frame's starts, so playing a sound mid-fight does not
    // grow the lists.
    explicit RecordingAudioBackend(size_t keepPlayed = kKeepEverything) : keepPlayed_(keepPlayed) {
        voices_.reserve(128);
        played_.reserve(256);
    }

    const char* name() const override { return "recording"; }
    VoiceHandle Start(const AudioClipPtr& clip, float gain, float pitch, bool loop) override;
    void Stop(VoiceHandle v) override;
    bool IsPlaying(VoiceHandle v) override;
    void SetGain(VoiceHandle v, float gain) override;
    void SetPitch(VoiceHandle v, float pitch) override;
    void SetMasterGain(float gain) override { master_ = gain; }
    void PauseAll() override;
    void ResumeAll() override;

    const std::vector<PlayedSound>& played() const { return played_; }
    void ClearPlayed() { played_.clear(); }
    // How many starts of the named clip were listed.
    int CountPlayed(const std::string& clip) const;
    // Voices sounding now (not paused), in start order.
    std::vector<SoundingVoice> Sounding() const;
    float masterGain() const { return master_; }

private:
    struct Voice {
        AudioClipPtr clip;
        float gain = 0.f, pitch = 1.f;
        bool loop = false;
        double start = 0.0;
        double playedSeconds = 0.0;  // clip seconds consumed before the last pitch change
        uint32_t generation = 0;
        bool stopped = true;
        bool held = false;  // paused: its clip time stands still and it is not heard
    };
    Voice* Find(VoiceHandle v);
    bool Alive(const Voice& v) const;

    std::vector<Voice> voices_;
    std::vector<PlayedSound> played_;
    size_t keepPlayed_;
    uint32_t nextGeneration_ = 1;
    float master_ = 1.f;
};

}  // namespace td
