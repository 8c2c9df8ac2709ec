#include "engine/math/Random.h"

#include <random>

#include "engine/core/StaticState.h"

namespace Engine {
namespace {

std::mt19937& Stream() {
    static std::mt19937 stream = [] {
        StaticState::Register([] { Stream().seed(Random::kStartSeed); });
        return std::mt19937(Random::kStartSeed);
    }();
    return stream;
}

}  // namespace

void Random::InitState(std::uint32_t seed) {
    Stream().seed(seed);
}

float Random::Range(float min, float max) {
    // A closed range: the canonical draw lies in [0, 1), so its top is reached by mapping 1 - 2^-24 up.
    const float t = std::generate_canonical<float, 24>(Stream());
    return min + (max - min) * (t * (16777216.0f / 16777215.0f));
}

}  // namespace Engine
