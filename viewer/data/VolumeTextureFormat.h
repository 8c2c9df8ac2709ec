// VolumeTextureFormat: the pixel formats a volume texture can be given.
//
// The loader's format settings and the scan readers use it; any member but `Native` names the texture pixel
// format of the same name (`RHalf` is one 16-bit floating-point channel, the format of every VXL volume). A
// plain value: any thread.
#pragma once

#include <cstdint>

namespace Tavrisk {

enum class VolumeTextureFormat : std::int32_t {
    Native = 0,     // no format forced: the reader chooses
    Alpha8 = 1,     // one 8-bit channel, alpha
    RHalf = 2,      // one 16-bit floating-point channel
    RFloat = 3,     // one 32-bit floating-point channel
    RGB24 = 4,      // three 8-bit channels
    RGBA32 = 5,     // four 8-bit channels: red, green, blue, alpha
    ARGB32 = 6,     // four 8-bit channels: alpha, red, green, blue
    RGBAHalf = 7,   // four 16-bit floating-point channels
    RGBAFloat = 8,  // four 32-bit floating-point channels
};

}  // namespace Tavrisk
