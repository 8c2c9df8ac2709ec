// VolumeRenderer: draws the listed volumes in the 3D view by GPU ray casting, in the image step of the camera
// on its object.
//
// After the view camera has rendered the scene, a hidden camera ("VolumeCam") copies it and, when switched
// on, renders the pre-passes: the front and back depths of culling geometry (`enableCulling`) and the depth
// of the opaque scene (`enableDepthTest`). Each active volume, farthest first, is then ray cast into an image
// of the view size divided by its `resolution` and blended over the picture. Every target comes from the pool
// of temporary targets and goes back to it in the same step. The renderer reads every parameter of the
// volumes once per frame and changes none of them. This class also owns the shader interface that the slice
// renderer reuses: the data- and overlay-group rules and the contrast mapping (static helpers below).
//
// Defaults: culling and depth test on, `leap` 3, no volumes. Without the layer "Tessaril" the component logs
// once and switches itself off. The object must carry a Camera. Main thread only.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "engine/graphics/Camera.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/ObservedProperty.h"
#include "foundation/Events.h"

namespace Engine {
class Material;
class Shader;
}  // namespace Engine

namespace Tavrisk {

class VolumeComponent;

class VolumeRenderer : public Engine::Component, public Engine::CameraCallbacks {
public:
    VolumeRenderer() = default;

    // ---- Settings: each setter stores and raises its event only when the value differs; the event
    // setters ignore null ----
    TAVRISK_OBSERVED_PROPERTY(bool, enableCulling, EnableCulling, BoolEvent, Exact, true)
    TAVRISK_OBSERVED_PROPERTY(bool, enableDepthTest, EnableDepthTest, BoolEvent, Exact, true)
    // Stride over empty space in base steps, offered from 1 to 4; compared exactly.
    TAVRISK_OBSERVED_PROPERTY(float, leap, Leap, FloatEvent, Exact, 3.0f)
    // The volumes drawn; a list with other entries (by identity) counts as a change.
    TAVRISK_OBSERVED_PROPERTY(std::vector<Engine::Handle<VolumeComponent>>, volumeObjects, VolumeObjects,
                              EmptyEvent, Exact)

    // ---- What the component made when it started (null before, or when it switched itself off) ----
    const std::shared_ptr<Engine::Material>& rayCastMaterial() const { return rayCastMaterial_; }
    const std::shared_ptr<Engine::Material>& blendVolumeMaterial() const { return blendVolumeMaterial_; }
    const std::shared_ptr<Engine::Material>& volumePlaceholderMaterial() const {
        return volumePlaceholderMaterial_;
    }
    Engine::Handle<Engine::Camera> volumeCam() const { return volumeCam_; }

    // ---- The shader interface shared with the slice renderer ----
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

    // ---- Steps ----
    void OnStart() override;
    void OnDestroy() override;
    bool HasImageStep() const override { return true; }
    void OnRenderImage(const std::shared_ptr<Engine::RenderTexture>& source,
                       const std::shared_ptr<Engine::RenderTexture>& destination) override;

private:
    void SetVolumeProperties(const VolumeComponent& volume,
                             const std::shared_ptr<Engine::RenderTexture>& depth,
                             const std::shared_ptr<Engine::RenderTexture>& front,
                             const std::shared_ptr<Engine::RenderTexture>& back);

    int volumeLayer_ = -1;
    int volumeLayerMask_ = 0;
    std::shared_ptr<Engine::Shader> rayCastShader_;
    std::shared_ptr<Engine::Shader> opaqueDepthShader_;
    std::shared_ptr<Engine::Shader> cullDepthFrontShader_;
    std::shared_ptr<Engine::Shader> cullDepthBackShader_;
    std::shared_ptr<Engine::Shader> blendVolumeShader_;
    std::shared_ptr<Engine::Shader> volumePlaceholderShader_;
    std::shared_ptr<Engine::Material> rayCastMaterial_;
    std::shared_ptr<Engine::Material> blendVolumeMaterial_;
    std::shared_ptr<Engine::Material> volumePlaceholderMaterial_;
    Engine::Handle<Engine::SceneObject> volumeCamObject_;
    Engine::Handle<Engine::Camera> volumeCam_;
};

}  // namespace Tavrisk
