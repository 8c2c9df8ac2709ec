// VolumeGradientFetches: how many texture fetches the lit ray caster spends on one surface gradient (3, 6,
// 32 or 54). The shaders receive the member's number, 0 to 3. A plain value: any thread.
#pragma once

#include <cstdint>

namespace Tavrisk {

enum class VolumeGradientFetches : std::int32_t {
    _3 = 0,
    _6 = 1,
    _32 = 2,
    _54 = 3,
};

}  // namespace Tavrisk
