/*
 * Imitates an audio device with bookkeeping alone. Whether a voice still sounds is worked out on
 * demand from game time, pitch and clip length, so nothing has to tick. Start logs the sound and
 * reuses the first finished slot, and a generation number keeps older handles from reaching the
 * new voice. Clip time used so far is banked at a pitch change or a pause.
 */
#include "engine/audio/recording_audio_backend.h"

#include <algorithm>

#include "engine/core/time.h"

namespace td {

VoiceHandle RecordingAudioBackend::Start(const AudioClipPtr& clip, float gain, float pitch, bool loop) {
    if (!clip) return {};
    size_t slot = 0;
    while (slot < voices_.size() && Alive(voices_[slot])) ++slot;
    if (slot == voices_.size()) voices_.emplace_back();
    Voice& v = voices_[slot];
    v = Voice{clip, gain, pitch, loop, Time::time, 0.0, nextGeneration_++, false};
    // Trims before adding: with a limit of 100 and 100 entries, the oldest 50 go and the new one
    // makes 51.
    if (played_.size() >= keepPlayed_)
        played_.erase(played_.begin(), played_.begin() + std::ptrdiff_t(played_.size() - keepPlayed_ / 2));
    played_.push_back(PlayedSound{clip->name(), gain, pitch, loop, Time::time, gain * master_});
    return VoiceHandle{uint32_t(slot), v.generation, 0};
}

RecordingAudioBackend::Voice* RecordingAudioBackend::Find(VoiceHandle h) {
    if (!h || h.slot >= voices_.size()) return nullptr;
    Voice& v = voices_[h.slot];
    return v.generation == h.generation ? &v : nullptr;
}

bool RecordingAudioBackend::Alive(const Voice& v) const {
    if (v.stopped || !v.clip) return false;
    if (v.loop) return true;
    // A 2 s clip played at pitch 2 for 0.5 s and then at pitch 1 has 1 s banked and lasts 1 s
    // more. The tiny margin below lets a voice end on time despite rounding.
    double consumed = v.playedSeconds + (v.held ? 0.0 : (Time::time - v.start) * double(v.pitch));
    return consumed < double(v.clip->length()) - 1e-9;
}

void RecordingAudioBackend::Stop(VoiceHandle h) {
    if (Voice* v = Find(h)) v->stopped = true;
}

bool RecordingAudioBackend::IsPlaying(VoiceHandle h) {
    Voice* v = Find(h);
    return v && Alive(*v);
}

void RecordingAudioBackend::SetGain(VoiceHandle h, float gain) {
    if (Voice* v = Find(h)) v->gain = gain;
}

void RecordingAudioBackend::SetPitch(VoiceHandle h, float pitch) {
    Voice* v = Find(h);
    if (!v || v->pitch == pitch) return;
    // The time so far must be banked at the old pitch before it is replaced. A held voice was
    // already banked by PauseAll.
    if (!v->held) v->playedSeconds += (Time::time - v->start) * double(v->pitch);
    v->start = Time::time;
    v->pitch = pitch;
}

void RecordingAudioBackend::PauseAll() {
    for (auto& v : voices_)
        if (!v.held && Alive(v)) {
            v.playedSeconds += (Time::time - v.start) * double(v.pitch);
            v.held = true;
        }
}

void RecordingAudioBackend::ResumeAll() {
    for (auto& v : voices_)
        if (v.held) {
            v.held = false;
            // Restarting the clock leaves the paused time out of the count.
            v.start = Time::time;
        }
}

int RecordingAudioBackend::CountPlayed(const std::string& clip) const {
    int n = 0;
    for (const auto& p : played_) n += p.clip == clip ? 1 : 0;
    return n;
}

std::vector<SoundingVoice> RecordingAudioBackend::Sounding() const {
    std::vector<const Voice*> alive;
    for (const auto& v : voices_)
        if (!v.held && Alive(v)) alive.push_back(&v);
    // Slots are reused, so their order says nothing about age; generations rise with each start.
    std::sort(alive.begin(), alive.end(), [](const Voice* a, const Voice* b) { return a->generation < b->generation; });
    std::vector<SoundingVoice> out;
    for (const Voice* v : alive) out.push_back({v->clip->name(), v->gain, v->pitch, v->loop, v->gain * master_});
    return out;
}

}  // namespace td
