// VolumeShaderInterface: what the two volume renderers hand their programs in the same way, and the start
// step they share.
//
// The keyword groups and their properties (data, overlay, the value and gradient windows), the contrast
// mapping, the focal length and the size of a volume image; and `StartVolumePass`, which checks the engine
// layer "Tessaril", looks up a renderer's shaders in the order it gives, makes its materials and creates its
// hidden camera. Each renderer keeps its own look-up order, log line and camera name. Main thread only
// (materials and scene objects are).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "engine/core/Handle.h"

namespace Engine {
class Camera;
class Component;
class Material;
class SceneObject;
class Shader;
}  // namespace Engine

namespace Tavrisk {

class VolumeComponent;

// The layer and hidden camera of a renderer's pass, as its start step made them.
struct VolumePass {
    int layer = -1;
    int layerMask = 0;
    Engine::Handle<Engine::SceneObject> cameraObject;
    Engine::Handle<Engine::Camera> camera;
};

class VolumeShaderInterface {
public:
    VolumeShaderInterface() = delete;

    // One shader to look up by name, and the material to make of it (none when `material` is null).
    struct ShaderSlot {
        const char* name;
        std::shared_ptr<Engine::Shader>* shader;
        std::shared_ptr<Engine::Material>* material = nullptr;
    };

    // The start step of a volume renderer. Without the layer "Tessaril": writes `missingLayerLine`, switches
    // `renderer` off and returns false, making nothing. Otherwise looks up `shaders` in their order, then
    // makes the materials in the same order, creates the object `cameraName` with a switched-off camera, and
    // fills `pass`.
    static bool StartVolumePass(Engine::Component& renderer, const char* missingLayerLine,
                                const char* cameraName, std::initializer_list<ShaderSlot> shaders,
                                VolumePass& pass);

    // The data group: RGBA_DATA, or TF_DATA / TF_DATA_2D with "tfData2D" and "tfDataBlendMode", or none.
    // Also GRADIENT_CUT, on for scalar data whose gradient cut is narrower than 0..1.
    static void setDataGroup(Engine::Material& material, const VolumeComponent& volume);
    // Whether the gradient cut leaves anything out. The programs cut by the gradient itself (the cut bounds
    // handed over as fractions of the gradient window, the samples mapped by the same window), so whether
    // anything is cut depends on the cut alone: gradients lie in 0..1, whatever the window.
    static bool gradientCutActive(const VolumeComponent& volume);
    // The value and gradient windows with their cut bounds as fractions of the windows
    // (VolumeUtilities::windowFraction: an empty window is a threshold, never a division by zero).
    static void setWindowProperties(Engine::Material& material, const VolumeComponent& volume);
    // The overlay pair RGBA_OVERLAY / TF_OVERLAY with their properties; true when the overlay group is active
    // (an overlay set and its blend mode not Disabled), whatever the pair ends as.
    static bool setOverlayGroup(Engine::Material& material, const VolumeComponent& volume);
    // (c + 1) x 1.1 / (1.1 - c): 0, 1 and 22 for -1, 0 and 1.
    static float contrastFactor(float contrast);
    // 1 / tan(fov / 2) of a vertical field of view in degrees.
    static float focalLength(float fieldOfViewDegrees);
    // A volume image of the view size divided by `resolution`, truncated (at least one pixel each way).
    static int scaledSide(int side, float resolution);

    // Switches `keyword` on or off.
    static void setKeyword(Engine::Material& material, const char* keyword, bool on);
    // An enumeration handed to a program: its number, as a float.
    template <class E>
    static float asFloat(E value) {
        return static_cast<float>(static_cast<std::int32_t>(value));
    }
};

}  // namespace Tavrisk
