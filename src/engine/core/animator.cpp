/*
 * Plays keyframed clips on a transform hierarchy. Play selects a state and poses the hierarchy at
 * once; Update then advances the shared clock and samples again, until a non-looping clip reaches
 * its end. The current state is kept as a name and looked up at each use, so replacing its clip
 * takes effect without another Play.
 */
#include "engine/core/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace td {

Vector3 AnimationTrack::Evaluate(float time) const {
    if (keys.empty()) return Vector3(0.f);
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // Needs keys sorted by time. The returns above leave a time strictly inside the range, so both
    // neighbours exist: with keys at 0, 1 and 3, time 1.5 blends a quarter of the way from 1 to 3.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const AnimationKey& k) { return t < k.time; });
    auto prev = next - 1;
    float span = next->time - prev->time;
    float f = span > 0.f ? (time - prev->time) / span : 1.f;
    return prev->value + (next->value - prev->value) * f;
}

void AnimationClip::Sample(Transform& root, float time) const {
    for (const AnimationTrack& track : tracks) {
        if (track.keys.empty()) continue;
        Transform* target = track.path.empty() ? &root : root.Find(track.path);
        if (!target) continue;
        Vector3 v = track.Evaluate(time);
        switch (track.property) {
            case AnimationTrack::Property::Position: target->SetLocalPosition(v); break;
            // Angles are blended per component, so 350 to 10 turns back through 180.
            case AnimationTrack::Property::Rotation: target->SetLocalEulerAngles(v); break;
            case AnimationTrack::Property::Scale: target->SetLocalScale(v); break;
        }
    }
}

void Animator::AddState(AnimationClip clip) {
    for (AnimationClip& s : states_)
        if (s.name == clip.name) {
            s = std::move(clip);
            return;
        }
    // Growing the list can move the clips, so a pointer from Current must not be kept across this.
    states_.push_back(std::move(clip));
}

bool Animator::HasState(const std::string& name) const {
    return std::any_of(states_.begin(), states_.end(), [&](const AnimationClip& s) { return s.name == name; });
}

const AnimationClip* Animator::Current() const {
    for (const AnimationClip& s : states_)
        if (s.name == current_) return &s;
    return nullptr;
}

void Animator::Play(const std::string& name, float normalizedTime) {
    if (!HasState(name)) {
        Debug::LogWarning("animator on '" + gameObject().name() + "' has no state '" + name + "'");
        return;
    }
    current_ = name;
    const AnimationClip* clip = Current();
    time_ = std::clamp(normalizedTime, 0.f, 1.f) * clip->length;
    playing_ = true;
    clip->Sample(transform(), time_);
}

void Animator::Stop() { playing_ = false; }

float Animator::normalizedTime() const {
    const AnimationClip* clip = Current();
    if (!clip) return 0.f;
    if (clip->length <= 0.f) return 1.f;
    // A loop's clock is not wrapped, so this can pass 1: 2.5 s into a 2 s loop gives 1.25.
    return time_ / clip->length;
}

bool Animator::IsPlaying() const {
    const AnimationClip* clip = Current();
    return playing_ && clip && (clip->loop || time_ < clip->length);
}

void Animator::Update() {
    if (!playing_) return;
    const AnimationClip* clip = Current();
    if (!clip) return;
    time_ += Time::deltaTime * speed;
    // A zero-length loop takes the one-shot path, as fmod by zero would give NaN.
    if (clip->loop && clip->length > 0.f) {
        float t = std::fmod(time_, clip->length);
        clip->Sample(transform(), t);
        return;
    }
    // Clamping makes the last pose land exactly on the clip's end.
    time_ = std::min(time_, clip->length);
    clip->Sample(transform(), time_);
    if (time_ >= clip->length) playing_ = false;
}

}  // namespace td
