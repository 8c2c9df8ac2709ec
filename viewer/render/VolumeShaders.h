// VolumeShaders: registers the GLSL programs of the volume renderers under their names "Hidden/Tessaril/..."
// with their tags, fixed-function state and keywords, and names those shaders and keywords for the code.
//
// Tags: the ray-cast, slice and placeholder programs are "RenderType" = "Transparent", so that neither the
// opaque-depth pass ("RenderType" = "Opaque") nor the culling passes ("VolumeTag") draw a volume object.
// Culling geometry (the crop box) carries "VolumeTag" = "Culling" in its own shader; the front and back
// culling passes draw it with their part of that value. `Register()` must run before the renderers start
// and before a volume is activated (whose resting material is the placeholder); it replaces earlier
// registrations of these names. Main thread only.
#pragma once

namespace Tavrisk {

class VolumeShaders {
public:
    VolumeShaders() = delete;

    static constexpr const char* RayCast = "Hidden/Tessaril/RayCast";
    static constexpr const char* RayIntersect = "Hidden/Tessaril/RayIntersect";
    static constexpr const char* BlendVolume = "Hidden/Tessaril/BlendVolume";
    static constexpr const char* VolumePlaceholder = "Hidden/Tessaril/VolumePlaceholder";
    static constexpr const char* OpaqueDepth = "Hidden/Tessaril/OpaqueDepth";
    static constexpr const char* CullingDepthFront = "Hidden/Tessaril/CullingDepthFront";
    static constexpr const char* CullingDepthBack = "Hidden/Tessaril/CullingDepthBack";
    // The ray caster's helper pass: the value range of each brick of a volume (VolumeBrickMap).
    static constexpr const char* BrickRanges = "Hidden/Tessaril/BrickRanges";

    // The tag value that culling geometry carries under "VolumeTag".
    static constexpr const char* CullingTagValue = "Culling";

    // ---- Keywords ----
    static constexpr const char* RGBA_DATA = "TESSARIL_RGBA_DATA";
    static constexpr const char* TF_DATA = "TESSARIL_TF_DATA";
    static constexpr const char* TF_DATA_2D = "TESSARIL_TF_DATA_2D";
    static constexpr const char* RGBA_OVERLAY = "TESSARIL_RGBA_OVERLAY";
    static constexpr const char* TF_OVERLAY = "TESSARIL_TF_OVERLAY";
    static constexpr const char* OVERLAY_VOIDS_CULLING = "TESSARIL_OVERLAY_VOIDS_CULLING";
    static constexpr const char* DEPTH_TEST = "TESSARIL_DEPTH_TEST";
    static constexpr const char* CULLING = "TESSARIL_CULLING";
    static constexpr const char* INVERT_CULLING = "TESSARIL_INVERT_CULLING";
    static constexpr const char* LIGHT = "TESSARIL_LIGHT";
    static constexpr const char* TF_LIGHT = "TESSARIL_TF_LIGHT";
    // Switched on with scalar data whose gradient cut is narrower than 0..1 (gradients lie in 0..1), so that
    // the programs fetch gradients only where a cut needs them (TF_DATA_2D always does).
    static constexpr const char* GRADIENT_CUT = "TESSARIL_GRADIENT_CUT";
    // Sampling variants the ray caster's own renderer chooses, so that what is off costs nothing per
    // sample: the colour of a sample looked up by value in a table (SAMPLE_TABLE) or by the values at both
    // ends of its step, pre-integrated (PREINTEGRATED); skips over empty space (LEAP, for a leap above 1:
    // with SAMPLE_TABLE by the bricks that show nothing, else by strides);
    // zeros left out (HIDE_ZEROS, the value tables' paths).
    static constexpr const char* SAMPLE_TABLE = "TESSARIL_SAMPLE_TABLE";
    static constexpr const char* PREINTEGRATED = "TESSARIL_PREINTEGRATED";
    static constexpr const char* LEAP = "TESSARIL_LEAP";
    static constexpr const char* HIDE_ZEROS = "TESSARIL_HIDE_ZEROS";
    // Measurements only: the ray caster writes the number of samples it took instead of a colour.
    static constexpr const char* SAMPLE_COUNT = "TESSARIL_SAMPLE_COUNT";

    // Registers the seven programs and the brick-range pass (no GL work happens until they are drawn); the
    // placeholder only when no shader of its name exists yet.
    static void Register();
};

}  // namespace Tavrisk
