// Where voices are mixed: OpenAL Soft on a device (or its loopback device), or the recording
// backend that only lists what played. A voice is one clip sounding on one pooled source.
#pragma once

#include <cstdint>

#include "engine/audio/audio_clip.h"

namespace td {

struct VoiceHandle {
    uint32_t slot = 0;
    uint32_t generation = 0;   // 0: no voice
    uint32_t epoch = 0;        // which backend made it
    explicit operator bool() const { return generation != 0; }
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;
    // Starts `clip` from its beginning. gain 0 … 1, pitch > 0.
    virtual VoiceHandle Start(const AudioClipPtr& clip, float gain, float pitch, bool loop) = 0;
    virtual void Stop(VoiceHandle v) = 0;
    virtual bool IsPlaying(VoiceHandle v) = 0;
    virtual void SetGain(VoiceHandle v, float gain) = 0;
    virtual void SetPitch(VoiceHandle v, float pitch) = 0;
    // The listener's gain: scales every voice, also those already sounding.
    virtual void SetMasterGain(float gain) = 0;
    // Holds every voice sounding now where it is (they still read as playing), and lets exactly
    // those go on from there. Voices started in between are not held.
    virtual void PauseAll() {}
    virtual void ResumeAll() {}
};

}  // namespace td
