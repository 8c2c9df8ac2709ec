// AnimationCurve: a curve through keys (time, value, incoming and outgoing tangent), evaluated with cubic
// Hermite interpolation between neighbouring keys and held at the first and last key's value outside them.
// An infinite tangent makes the segment a step (the left key's value). A curve without keys evaluates to 0.
// A plain value type: any thread.
#pragma once

#include <vector>

namespace Engine {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys are sorted by time; of keys with equal times the first is kept.
    explicit AnimationCurve(std::vector<Keyframe> keys);

    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);

    float Evaluate(float time) const;
    // The index of the new key, or -1 when a key at that time exists already.
    int AddKey(const Keyframe& key);
    int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0.0f, 0.0f}); }
    const std::vector<Keyframe>& keys() const { return keys_; }
    int length() const { return static_cast<int>(keys_.size()); }

private:
    std::vector<Keyframe> keys_;
};

}  // namespace Engine
