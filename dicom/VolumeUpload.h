// VolumeUpload: the colour buffers of the DICOM and image-stack readers, and their upload into a 3D texture
// of any volume texture format.
//
// Buffers: 8-bit colours (r, g, b, a per voxel) for 8-bit and colour data, and one float per voxel for 16-
// and 32-bit grey data, whose colour is (v, 0, 0, v) once normalised: the other channels of such a colour
// are fixed, so they are not stored; or none, for slices read from their files again on the way.
// The upload writes each voxel in the texture format's layout, a piece at a time straight into the device's
// storage, so the volume is not held twice in memory. Main thread only (the texture is the engine's).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/graphics/TextureFormat.h"
#include "viewer/data/VolumeTextureFormat.h"

namespace Engine {
class Texture3D;
}  // namespace Engine

namespace Tavrisk {

// How grey values are spread over 0..1 on their way to the device: a load that has not normalised its values
// yet does it there instead of in a pass of its own. A range that is not above 0 writes 0s.
struct GreySpread {
    float low = 0.0f;
    float range = 1.0f;
};

class VolumeUpload {
public:
    // The engine's texture format of the same name; None for Native.
    static Engine::TextureFormat EngineFormat(VolumeTextureFormat format);

    // Fills `texture` from the buffer, sets trilinear filtering and clamping and uploads it; false when the
    // buffer does not hold one entry per texel or the device refuses the upload.
    static bool FromColours(Engine::Texture3D& texture, const std::vector<std::uint8_t>& rgba);
    // Grey values are written as (v - low) / range (see GreySpread).
    static bool FromGrey(Engine::Texture3D& texture, std::span<const float> grey, GreySpread spread = {});
    // Grey values a layer at a time from `readLayer` (which fills the width x height values of layer z, or
    // returns false to end the upload with false), then spread: the volume is never held beside the device's
    // copy.
    using LayerReader = std::function<bool(int z, std::span<float> values)>;
    static bool FromLayers(Engine::Texture3D& texture, const LayerReader& readLayer, GreySpread spread);
    // Colours (r, g, b, a a texel) a layer at a time, likewise; the buffer handed to `readLayer` is the same
    // each time and starts as zeros.
    using ColourLayerReader = std::function<bool(int z, std::span<std::uint8_t> rgba)>;
    static bool FromColourLayers(Engine::Texture3D& texture, const ColourLayerReader& readLayer);
};

}  // namespace Tavrisk
