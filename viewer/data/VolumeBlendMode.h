// VolumeBlendMode: how a transfer function (or an overlay) is combined with the sampled value. The renderers
// hand it to the shaders as its number. A plain value: any thread.
#pragma once

#include <cstdint>

namespace Tavrisk {

enum class VolumeBlendMode : std::int32_t {
    Disabled = 0,
    Replace = 1,
    Multiply = 2,
    Add = 3,
};

}  // namespace Tavrisk
