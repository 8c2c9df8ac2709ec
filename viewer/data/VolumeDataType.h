// VolumeDataType: what one voxel of a volume texture holds, as the renderers read it. A plain value: any
// thread.
#pragma once

#include <cstdint>

namespace Tavrisk {

enum class VolumeDataType : std::int32_t {
    ScalarData = 0,  // one value per voxel
    RGBAData = 1,    // a colour per voxel
};

}  // namespace Tavrisk
