/*
 * Builds curves as lists of keys in strictly increasing time, and evaluates them by finding the
 * two keys around a time and blending their values and tangents. The factories go through the
 * constructor, which inserts key by key through AddKey, so the order that the binary searches
 * depend on is made in one place.
 */
#include "engine/math/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace Engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
    for (const Keyframe& k : keys)
        AddKey(k);
}

int AnimationCurve::AddKey(const Keyframe& key) {
    auto it = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                               [](const Keyframe& k, float t) { return k.time < t; });
    if (it != keys_.end() && it->time == key.time)
        return -1;
    it = keys_.insert(it, key);
    return static_cast<int>(it - keys_.begin());
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    if (timeStart == timeEnd)
        return AnimationCurve({Keyframe{timeStart, valueStart, 0.0f, 0.0f}});
    // The same slope leaves the first key and enters the second, which reduces the cubic to a
    // straight line. From (0, 1) to (4, 3) it is 0.5.
    const float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
    return AnimationCurve(
        {Keyframe{timeStart, valueStart, 0.0f, slope}, Keyframe{timeEnd, valueEnd, slope, 0.0f}});
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    if (timeStart == timeEnd)
        return AnimationCurve({Keyframe{timeStart, valueStart, 0.0f, 0.0f}});
    return AnimationCurve(
        {Keyframe{timeStart, valueStart, 0.0f, 0.0f}, Keyframe{timeEnd, valueEnd, 0.0f, 0.0f}});
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
    return EaseInOut(timeStart, value, timeEnd, value);
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty())
        return 0.0f;
    // NaN fails both range checks below, and the search would then return end(), which must not be
    // dereferenced.
    if (std::isnan(time))
        return keys_.front().value;
    if (time <= keys_.front().time)
        return keys_.front().value;
    if (time >= keys_.back().time)
        return keys_.back().value;
    // The time now lies strictly between the first and last key, so both neighbours exist. A time
    // equal to an inner key's picks the segment that starts there.
    auto right = std::upper_bound(keys_.begin(), keys_.end(), time,
                                  [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& k1 = *right;
    const Keyframe& k0 = *(right - 1);
    // Must come before the blend: at s = 0 the tangent weights are 0, and 0 times infinity is NaN.
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent))
        return k0.value;
    const float dt = k1.time - k0.time;
    const float s = (time - k0.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    // Tangents are per unit of time, while s runs from 0 to 1, hence the factor dt. With flat keys
    // (0, 0) and (2, 10), time 0.5 gives s = 0.25, h01 = 0.15625 and the value 1.5625.
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

}  // namespace Engine
