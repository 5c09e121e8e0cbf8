/*
 * Plays clips through a pool of OpenAL sources and hands out handles that outlive the sounds they
 * name. Start uploads the clip's samples on first use, picks or creates a source, and stamps its
 * slot with a fresh generation; the later per-voice calls go through Find, which checks that
 * stamp. OpenAL calls act on whichever context is current, so the entry points that touch sources
 * go through MakeCurrent first. The same class runs on a real device or on a loopback device,
 * where sound is mixed only when Render is called.
 */
#include "engine/audio/openal_audio_backend.h"

#include <AL/al.h>
#include <AL/alc.h>
#ifndef __EMSCRIPTEN__
#include <AL/alext.h>  // the browser's OpenAL (on WebAudio) has neither the limiter nor loopback
#define TD_OPENAL_SOFT_EXTENSIONS 1
#endif

#include <algorithm>

namespace td {

namespace {

// Out-of-range rates are pulled in rather than refused: 0 becomes 0.01 and 12 becomes 8.
float ClampPitch(float p) { return std::clamp(p, 0.01f, 8.f); }
float ClampGain(float g) { return std::clamp(g, 0.f, 1.f); }

// Reading the error also clears it, and the device must still be open, so callers build this text
// before alcCloseDevice.
std::string AlcError(ALCdevice* d, const char* what) {
    ALCenum e = alcGetError(d);
    const ALCchar* s = e != ALC_NO_ERROR ? alcGetString(d, e) : nullptr;
    return std::string(what) + (s ? std::string(": ") + s : std::string());
}

}  // namespace

// Takes over the device and context; the destructor releases both.
OpenALAudioBackend::OpenALAudioBackend(ALCdevice* device, ALCcontext* context, bool loopback)
    : device_(device), context_(context), loopback_(loopback) {
    MakeCurrent();
    alDistanceModel(AL_NONE);  // every game sound is 2D; the game scales volumes by distance
    alListenerf(AL_GAIN, 1.f);
}

std::unique_ptr<OpenALAudioBackend> OpenALAudioBackend::OpenDevice(std::string* error) {
    ALCdevice* d = alcOpenDevice(nullptr);
    if (!d) {
        if (error) *error = "no sound device could be opened";
        return nullptr;
    }
#ifdef TD_OPENAL_SOFT_EXTENSIONS
    // A busy match stacks many loud voices: OpenAL's limiter keeps the sum from clipping.
    const ALCint attrs[] = {ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE, 0};
#else
    // The browser's OpenAL refuses attributes it does not know; WebAudio's output clips gently.
    const ALCint* attrs = nullptr;
#endif
    ALCcontext* c = alcCreateContext(d, attrs);
    if (!c) {
        if (error) *error = AlcError(d, "no audio context");
        alcCloseDevice(d);
        return nullptr;
    }
    return std::unique_ptr<OpenALAudioBackend>(new OpenALAudioBackend(d, c, false));
}

std::unique_ptr<OpenALAudioBackend> OpenALAudioBackend::OpenLoopback(int frequency, std::string* error) {
#ifndef TD_OPENAL_SOFT_EXTENSIONS
    (void)frequency;
    if (error) *error = "OpenAL has no loopback device";
    return nullptr;
#else
    // Queried on the null device because no device is open yet.
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        if (error) *error = "OpenAL has no loopback device";
        return nullptr;
    }
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    ALCdevice* d = open ? open(nullptr) : nullptr;
    if (!d) {
        if (error) *error = "the loopback device could not be opened";
        return nullptr;
    }
    // Name and value pairs ended by 0. Mono shorts must match the int16_t buffer that Render
    // fills.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_MONO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                            ALC_FREQUENCY, frequency, ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE, 0};
    ALCcontext* c = alcCreateContext(d, attrs);
    if (!c) {
        if (error) *error = AlcError(d, "no loopback context");
        alcCloseDevice(d);
        return nullptr;
    }
    return std::unique_ptr<OpenALAudioBackend>(new OpenALAudioBackend(d, c, true));
#endif
}

// Order matters: a buffer still attached to a source cannot be deleted, so sources go first.
// Likewise the context is released before it is destroyed, and destroyed before its device closes.
OpenALAudioBackend::~OpenALAudioBackend() {
    if (MakeCurrent()) {
        for (auto& s : slots_) {
            alSourceStop(s.source);
            alSourcei(s.source, AL_BUFFER, 0);
            alDeleteSources(1, &s.source);
        }
        for (auto& [id, b] : buffers_) alDeleteBuffers(1, &b);
    }
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
}

// The current context is shared by the whole process, so a second backend can displace this one
// between calls.
bool OpenALAudioBackend::MakeCurrent() {
    if (alcGetCurrentContext() == context_) return true;
    return alcMakeContextCurrent(context_) == ALC_TRUE;
}

std::string OpenALAudioBackend::deviceName() const {
    const ALCchar* n = alcGetString(device_, ALC_DEVICE_SPECIFIER);
    return n ? n : "";
}

// Returns the clip's buffer, cached by clip id until the destructor, or 0 on failure. Failures are
// not cached, so the next Start tries the upload again.
unsigned OpenALAudioBackend::BufferFor(const AudioClip& clip) {
    if (auto it = buffers_.find(clip.id()); it != buffers_.end()) return it->second;
    ALuint b = 0;
    // Clears any older error, so the check below speaks only for alGenBuffers.
    alGetError();
    alGenBuffers(1, &b);
    if (alGetError() != AL_NO_ERROR) return 0;
    alBufferData(b, AL_FORMAT_MONO16, clip.data().data(), ALsizei(clip.data().size() * sizeof(int16_t)),
                 clip.frequency());
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &b);
        return 0;
    }
    buffers_[clip.id()] = b;
    return b;
}

// Paused counts as busy, otherwise Start would treat a voice held by PauseAll as free.
bool OpenALAudioBackend::SlotBusy(const Slot& s) {
    ALint state = AL_STOPPED;
    alGetSourcei(s.source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED;
}

// Gives an empty handle when nothing can be played. Slots are reused or appended but never
// removed, so the index inside a handle stays valid.
VoiceHandle OpenALAudioBackend::Start(const AudioClipPtr& clip, float gain, float pitch, bool loop) {
    if (!clip || clip->data().empty() || !MakeCurrent()) return {};
    ALuint buffer = BufferFor(*clip);
    if (!buffer) return {};

    Slot* slot = nullptr;
    for (auto& s : slots_)
        if (!SlotBusy(s)) {
            slot = &s;
            break;
        }
    if (!slot && !poolFull_ && int(slots_.size()) < kMaxSources) {
        ALuint src = 0;
        alGetError();
        alGenSources(1, &src);
        if (alGetError() == AL_NO_ERROR) {
            alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(src, AL_POSITION, 0.f, 0.f, 0.f);
            slots_.push_back(Slot{src});
            slot = &slots_.back();
        } else {
            poolFull_ = true;  // the device gives no more sources; reuse ours from now on
        }
    }
    // With start serials 5 (a loop), 7 and 9, the source with 7 is cut. Only when all are loops
    // does the second pass take the oldest loop.
    if (!slot) {
        // Every source is busy: cut the oldest one-shot (a loop is kept if anything else can go).
        for (auto& s : slots_)
            if (!s.loop && (!slot || s.startSerial < slot->startSerial)) slot = &s;
        if (!slot)
            for (auto& s : slots_)
                if (!slot || s.startSerial < slot->startSerial) slot = &s;
        if (!slot) return {};
    }
    // OpenAL refuses to swap the buffer of a playing or paused source, so stop comes first.
    alSourceStop(slot->source);
    alSourcei(slot->source, AL_BUFFER, ALint(buffer));
    alSourcef(slot->source, AL_GAIN, ClampGain(gain));
    alSourcef(slot->source, AL_PITCH, ClampPitch(pitch));
    alSourcei(slot->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcePlay(slot->source);
    // The new generation makes handles to the slot's previous voice stale.
    slot->generation = nextGeneration_++;
    slot->startSerial = ++serial_;
    slot->loop = loop;
    slot->held = false;
    return VoiceHandle{uint32_t(slot - slots_.data()), slot->generation, 0};
}

// A handle to slot 3 with generation 10 yields null once that slot restarts as generation 42. A
// finished voice is still found until its slot is reused. Don't keep the pointer across Start,
// which may grow the vector.
OpenALAudioBackend::Slot* OpenALAudioBackend::Find(VoiceHandle v) {
    if (!v || v.slot >= slots_.size() || !MakeCurrent()) return nullptr;
    Slot& s = slots_[v.slot];
    return s.generation == v.generation ? &s : nullptr;
}

void OpenALAudioBackend::Stop(VoiceHandle v) {
    if (Slot* s = Find(v)) alSourceStop(s->source);
}

// A paused voice also reports true.
bool OpenALAudioBackend::IsPlaying(VoiceHandle v) {
    Slot* s = Find(v);
    return s && SlotBusy(*s);
}

void OpenALAudioBackend::SetGain(VoiceHandle v, float gain) {
    if (Slot* s = Find(v)) alSourcef(s->source, AL_GAIN, ClampGain(gain));
}

void OpenALAudioBackend::SetPitch(VoiceHandle v, float pitch) {
    if (Slot* s = Find(v)) alSourcef(s->source, AL_PITCH, ClampPitch(pitch));
}

void OpenALAudioBackend::SetMasterGain(float gain) {
    if (MakeCurrent()) alListenerf(AL_GAIN, ClampGain(gain));
}

float OpenALAudioBackend::listenerGain() {
    float g = -1.f;
    if (MakeCurrent()) alGetListenerf(AL_GAIN, &g);
    return g;
}

// Reads the gain after clamping; a finished voice keeps reporting it until its slot is reused.
float OpenALAudioBackend::voiceGain(VoiceHandle v) {
    float g = -1.f;
    if (Slot* s = Find(v)) alGetSourcef(s->source, AL_GAIN, &g);
    return g;
}

// Marks only the sources it pauses itself; a repeated call leaves earlier marks in place.
void OpenALAudioBackend::PauseAll() {
    if (!MakeCurrent()) return;
    for (auto& s : slots_) {
        ALint state = AL_STOPPED;
        alGetSourcei(s.source, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) continue;
        alSourcePause(s.source);
        s.held = true;
    }
}

void OpenALAudioBackend::ResumeAll() {
    if (!MakeCurrent()) return;
    for (auto& s : slots_) {
        if (!s.held) continue;
        s.held = false;
        ALint state = AL_STOPPED;
        alGetSourcei(s.source, AL_SOURCE_STATE, &state);
        // Stop leaves the held mark set, so a voice stopped during the pause must be skipped here
        // or it would start again from the beginning.
        if (state == AL_PAUSED) alSourcePlay(s.source);
    }
}

// `out` needs room for `frames` samples, one per frame since the mix is mono. Each call advances
// the loopback voices by that much.
bool OpenALAudioBackend::Render(int16_t* out, int frames) {
    if (!loopback_ || frames <= 0) return false;
#ifndef TD_OPENAL_SOFT_EXTENSIONS
    (void)out;
    return false;
#else
    static auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!render) return false;
    render(device_, out, frames);
    return true;
#endif
}

}  // namespace td
