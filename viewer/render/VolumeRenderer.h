// VolumeRenderer: draws the listed volumes in the 3D view by GPU ray casting, in the image step of the camera
// on its object.
//
// After the view camera has rendered the scene, a hidden camera ("VolumeCam") copies it and, when switched
// on, renders the pre-passes: the front and back depths of culling geometry (`enableCulling`) and the depth
// of the opaque scene (`enableDepthTest`). Each active volume, farthest first, is then ray cast into an image
// of the view size divided by its `resolution` and blended over the picture. Every target comes from the pool
// of temporary targets and goes back to it in the same step. The renderer reads every parameter of the
// volumes once per frame and changes none of them. The keyword and property rules it shares with the slice
// renderer are in VolumeShaderInterface.
//
// Defaults: culling and depth test on, `leap` 3, no volumes. Without the layer "Tessaril" the component logs
// once and switches itself off. The object must carry a Camera. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/ObservedProperty.h"
#include "engine/graphics/Camera.h"
#include "foundation/Events.h"
#include "viewer/render/VolumeBrickMap.h"
#include "viewer/render/VolumeSampleTables.h"
#include "viewer/render/VolumeShaderInterface.h"

namespace Engine {
class Material;
class Shader;
}  // namespace Engine

namespace Tavrisk {

class VolumeComponent;

class VolumeRenderer : public Engine::Component, public Engine::CameraCallbacks {
public:
    VolumeRenderer() = default;

    // ---- Settings ----
    // Each setter stores and raises its event only when the value differs; the event setters ignore null.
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
    Engine::Handle<Engine::Camera> volumeCam() const { return pass_.camera; }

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
    // The program variant of the sampling (value tables or the general path, leaping, hidden zeros) with
    // the tables it looks up, kept per volume and rebuilt when what they depend on changes.
    void SetSamplingProperties(const VolumeComponent& volume, bool overlayActive);

    std::shared_ptr<Engine::Shader> rayCastShader_;
    std::shared_ptr<Engine::Shader> opaqueDepthShader_;
    std::shared_ptr<Engine::Shader> cullDepthFrontShader_;
    std::shared_ptr<Engine::Shader> cullDepthBackShader_;
    std::shared_ptr<Engine::Shader> blendVolumeShader_;
    std::shared_ptr<Engine::Shader> volumePlaceholderShader_;
    std::shared_ptr<Engine::Material> rayCastMaterial_;
    std::shared_ptr<Engine::Material> blendVolumeMaterial_;
    std::shared_ptr<Engine::Material> volumePlaceholderMaterial_;
    VolumePass pass_;
    std::map<const VolumeComponent*, VolumeSampleTables> tables_;
    std::map<const VolumeComponent*, VolumeBrickMap> bricks_;
};

}  // namespace Tavrisk
