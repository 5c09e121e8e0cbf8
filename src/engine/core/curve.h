// A value over time drawn through keys with tangents (cubic Hermite between keys), for tuning
// data such as fade and width over age, and tween curves. Outside its keys it holds the end value.
#pragma once

#include <vector>

namespace td {

struct Keyframe {
    float time = 0.f;
    float value = 0.f;
    float inTangent = 0.f;
    float outTangent = 0.f;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);

    static AnimationCurve Constant(float t0, float t1, float value);
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

    // An empty curve evaluates to 0.
    float Evaluate(float t) const;

    void AddKey(Keyframe key);
    const std::vector<Keyframe>& keys() const { return keys_; }

private:
    std::vector<Keyframe> keys_;  // sorted by time
};

}  // namespace td
