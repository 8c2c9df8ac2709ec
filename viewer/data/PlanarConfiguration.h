// PlanarConfiguration: how the channels of colour voxel data are laid out.
//
// `Native` asks for no conversion (the source's own layout is kept). The DICOM reader stores the file's
// Planar Configuration value plus one, and `Interlaced` when the file has none. A plain value: any thread.
#pragma once

#include <cstdint>

namespace Tavrisk {

enum class PlanarConfiguration : std::int32_t {
    Native = 0,      // as the source stores it
    Interlaced = 1,  // the channels of a voxel next to each other
    Separated = 2,   // one plane per channel
};

}  // namespace Tavrisk
