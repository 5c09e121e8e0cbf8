// OpenAL Soft: one context on a device, a pool of sources so many one-shots overlap (the oldest
// one-shot is cut when the pool is full), clips uploaded once as buffers. All sounds are 2D:
// sources sit on the listener.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.h"

#include <AL/alc.h>

namespace td {

class OpenALAudioBackend : public AudioBackend {
public:
    static constexpr int kMaxSources = 64;

    // The default output device. On failure returns null and says why in `error`.
    static std::unique_ptr<OpenALAudioBackend> OpenDevice(std::string* error = nullptr);
    // A loopback device that mixes only when asked (Render): mono 16-bit at `frequency`.
    static std::unique_ptr<OpenALAudioBackend> OpenLoopback(int frequency, std::string* error = nullptr);
    ~OpenALAudioBackend() override;

    const char* name() const override { return loopback_ ? "openal-loopback" : "openal"; }
    VoiceHandle Start(const AudioClipPtr& clip, float gain, float pitch, bool loop) override;
    void Stop(VoiceHandle v) override;
    bool IsPlaying(VoiceHandle v) override;
    void SetGain(VoiceHandle v, float gain) override;
    void SetPitch(VoiceHandle v, float pitch) override;
    void SetMasterGain(float gain) override;
    void PauseAll() override;
    void ResumeAll() override;

    // Loopback only: mixes `frames` samples of what is sounding into `out`.
    bool Render(int16_t* out, int frames);
    std::string deviceName() const;
    // What OpenAL holds now: the listener's gain, and a voice's (-1 for a voice that is gone).
    float listenerGain();
    float voiceGain(VoiceHandle v);
    int sourceCount() const { return int(slots_.size()); }

private:
    OpenALAudioBackend(ALCdevice* device, ALCcontext* context, bool loopback);
    struct Slot {
        unsigned source = 0;
        uint32_t generation = 0;
        uint64_t startSerial = 0;
        bool loop = false;
        bool held = false;  // paused by PauseAll
    };
    bool MakeCurrent();
    unsigned BufferFor(const AudioClip& clip);
    Slot* Find(VoiceHandle v);
    bool SlotBusy(const Slot& s);

    ALCdevice* device_;
    ALCcontext* context_;
    bool loopback_;
    std::vector<Slot> slots_;
    std::unordered_map<uint64_t, unsigned> buffers_;
    uint32_t nextGeneration_ = 1;
    uint64_t serial_ = 0;
    bool poolFull_ = false;
};

}  // namespace td
