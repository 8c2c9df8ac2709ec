// Random: the process-wide uniform random source that scene code draws from (jitter, histogram spreading).
//
// One Mersenne Twister stream; `InitState` reseeds it so that a run can be repeated, and the test reset of
// the static state reseeds it with the start seed. Main thread only.
#pragma once

#include <cstdint>

namespace Engine {

class Random {
public:
    Random() = delete;

    static constexpr std::uint32_t kStartSeed = 5489u;

    // Reseeds the stream.
    static void InitState(std::uint32_t seed);
    // A float from `min` to `max` (both included).
    static float Range(float min, float max);
    // A float from 0 to 1 (both included).
    static float value() { return Range(0.0f, 1.0f); }
};

}  // namespace Engine
