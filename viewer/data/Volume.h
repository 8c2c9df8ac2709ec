// Volume: the in-memory volume that a scan reader builds and the loader hands to the volume's parameter
// block.
//
// A new Volume is 1 x 1 x 1 voxels of size 1 (numVoxels 1), with format `Native` (no format yet) and no
// texture. A reader fills the counts, sizes and format and makes the texture. The Volume owns nothing
// exclusively: its texture is shared with the parameter block and lives as long as either refers to it. Main
// thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "viewer/data/VolumeTextureFormat.h"

namespace Engine {
class Texture3D;
}  // namespace Engine

namespace Tavrisk {

class Volume {
public:
    std::int32_t nx = 1;  // voxel counts
    std::int32_t ny = 1;
    std::int32_t nz = 1;
    float dx = 1.0f;  // voxel sizes
    float dy = 1.0f;
    float dz = 1.0f;
    std::int32_t numVoxels = 1;  // nx * ny * nz once filled
    // Pixel format of `texture`; a VXL volume is RHalf.
    VolumeTextureFormat format = VolumeTextureFormat::Native;
    // The voxels, uploaded to the graphics device; null until a reader makes it.
    std::shared_ptr<Engine::Texture3D> texture;
};

}  // namespace Tavrisk
