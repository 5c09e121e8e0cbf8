// Keyframe animation of a small hierarchy: clips hold position, rotation (Euler degrees) and
// scale keys for the object itself or children found by path; an Animator plays one named state
// at a time, advancing with game time. Keys are linear; before the first key a track holds its
// first value, after the last its last.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace td {

class Transform;

struct AnimationKey {
    float time = 0.f;
    Vector3 value{0.f};
};

struct AnimationTrack {
    enum class Property { Position, Rotation, Scale };
    // Child path below the animated object as Transform::Find reads it; empty is the object itself.
    std::string path;
    Property property = Property::Position;
    std::vector<AnimationKey> keys;  // in increasing time

    Vector3 Evaluate(float time) const;
};

struct AnimationClip {
    std::string name;
    float length = 1.f;  // seconds
    bool loop = false;
    std::vector<AnimationTrack> tracks;

    AnimationTrack& Track(std::string path, AnimationTrack::Property property) {
        tracks.push_back({std::move(path), property, {}});
        return tracks.back();
    }
    // Poses `root` and its children as they stand at `time` seconds; missing children are skipped.
    void Sample(Transform& root, float time) const;
};

class Animator : public Behaviour {
public:
    float speed = 1.f;

    // A state with the clip's name; a later one with the same name replaces it.
    void AddState(AnimationClip clip);
    bool HasState(const std::string& name) const;
    // Starts the named state from `normalizedTime` (0 … 1) and poses at once. An unknown state
    // logs once and leaves the pose alone.
    void Play(const std::string& name, float normalizedTime = 0.f);
    void Stop();

    const std::string& currentState() const { return current_; }
    // Time through the current state in clip lengths: 1 once a clip that does not loop is done.
    float normalizedTime() const;
    // A state is playing and, unless it loops, has not reached its end.
    bool IsPlaying() const;

    void Update() override;

private:
    const AnimationClip* Current() const;
    std::vector<AnimationClip> states_;
    std::string current_;
    float time_ = 0.f;
    bool playing_ = false;
};

}  // namespace td
