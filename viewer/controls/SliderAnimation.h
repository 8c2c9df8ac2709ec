// SliderAnimation: the slide the viewer's controls share: 0.2 seconds unless a control is given its own
// time, following the smoothstep 3t^2 - 2t^3 of the elapsed fraction. Pure functions: any thread.
#pragma once

#include "engine/math/Mathf.h"

namespace Tavrisk::Detail {

constexpr float kSlideSeconds = 0.2f;

inline float SlideTime(bool useCustomAnimationTime, float animationTime) {
    return useCustomAnimationTime ? animationTime : kSlideSeconds;
}

// The eased fraction after `timer` of `end` seconds (the whole way for an end of 0 or less).
inline float SlideFraction(float timer, float end) {
    const float t = end > 0.0f ? Engine::Mathf::Clamp01(timer / end) : 1.0f;
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace Tavrisk::Detail
