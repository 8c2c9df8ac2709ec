// VolumeIntersectionRenderer: draws one slice view, the volume cut by a plane, seen by the camera on its
// object, and owns that camera's pose: a left-right mirror, quarter turns about the viewing axis, the
// magnification, and their reset when a volume is activated.
//
// Every frame the camera's matrices are reset and its projection mirrored (P x diag(-1, 1, 1, 1)) when
// `flipHorizontal`; the global invert-culling switch follows the mirror while the camera draws. In the image
// step a hidden camera ("IntersectionCam") copies the view camera and renders the volume with the slice
// program into an image of the view size divided by the volume's `resolution`, which is handed to the first
// material of `intersectMat` and blended over the picture. The plane is {p : planeNormal . p = offset} in the
// volume object's space (the volume spans -0.5..0.5), the offset negated when `inversePlane`.
//
// Listens to `VolumeFileLoader::LoadingComplete` (plane normal from the scan's orientation) and
// `VolumeComponent::activeChanged` (resets) from its start to its destruction. Without the layer "Tessaril"
// it logs once and switches itself off. The object must carry a Camera. Main thread only.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/graphics/Camera.h"
#include "engine/math/Vector3.h"
#include "foundation/Events.h"
#include "viewer/data/ScanView.h"
#include "viewer/render/VolumeShaderInterface.h"

namespace Engine {
class Material;
class MeshRenderer;
class Shader;
class Slider;
}  // namespace Engine

namespace Tavrisk {

class VolumeComponent;

class VolumeIntersectionRenderer : public Engine::Component, public Engine::CameraCallbacks {
public:
    VolumeIntersectionRenderer() = default;

    // ---- Scene values ----
    Engine::Handle<VolumeComponent> volumeComponent;
    // Hands the negated offset to the shader; set by the view resets.
    bool inversePlane = false;
    // Source of the magnification.
    Engine::Handle<Engine::Slider> magnifySlider;

    ScanView scanView() const { return scanView_; }
    void SetScanView(ScanView view) { scanView_ = view; }
    const Engine::Vector3& planeNormal() const { return planeNormal_; }
    void SetPlaneNormal(const Engine::Vector3& normal) { planeNormal_ = normal; }
    // A scene mesh whose first material receives the slice image as its main texture in every pass.
    const Engine::Handle<Engine::MeshRenderer>& intersectMat() const { return intersectMat_; }
    void SetIntersectMat(Engine::Handle<Engine::MeshRenderer> renderer) {
        intersectMat_ = std::move(renderer);
    }

    float planeOffset() const { return planeOffset_; }
    // Stores, reports to VolumeInfo::UpdateSlice, then raises PlaneOffsetChanged, also for an unchanged
    // value.
    void SetPlaneOffset(float value);
    FloatEvent& PlaneOffsetChanged() { return planeOffsetChanged_; }

    // Declared for the scene; nothing raises it.
    Engine::Event<>& onVariableChange() { return onVariableChange_; }

    // ---- Controls ----
    // A quarter turn (clockwise on the screen for the transverse view, the other way for the others) and one
    // more quarter turn counted in VolumeInfo.
    void rotateIntersectCamera();
    // Mirrors the view left to right (or back) and reports the flag to VolumeInfo.
    void flipIntersectCamera();
    // The camera's orthographic size := the slider's value (no bounds).
    void magnifyIntersectCamera();

    // ---- Listeners ----
    // planeNormal := the orientation rule's normal for this view, whatever `isLoaded` says.
    void CameraOrientation(bool isLoaded);
    // The view's reset values, the plane inversion of the scan's orientation, and VolumeInfo brought in line.
    void ResetRotation(bool val);

    bool flipHorizontal() const { return flipHorizontal_; }
    const std::shared_ptr<Engine::Material>& rayIntersectMaterial() const { return rayIntersectMaterial_; }
    Engine::Handle<Engine::Camera> volumeCam() const { return pass_.camera; }

    // ---- Steps ----
    void OnStart() override;
    void OnDestroy() override;
    void OnPreCull() override;
    void OnPreRender() override;
    void OnPostRender() override;
    bool HasImageStep() const override { return true; }
    void OnRenderImage(const std::shared_ptr<Engine::RenderTexture>& source,
                       const std::shared_ptr<Engine::RenderTexture>& destination) override;

private:
    void RotateCamera(Engine::Camera& cam, float angle);
    void SetRoll(Engine::Camera& cam, float degrees);
    void ResetTHFS();

    ScanView scanView_ = ScanView::Coronal;
    Engine::Vector3 planeNormal_{0, 0, 1};
    float planeOffset_ = 0.0f;
    Engine::Handle<Engine::MeshRenderer> intersectMat_;
    FloatEvent planeOffsetChanged_;
    Engine::Event<> onVariableChange_;
    bool flipHorizontal_ = false;

    // The camera's local rotation without its roll, and the roll; kept here because Euler angles cannot give
    // the roll back once the camera looks straight along the vertical.
    Engine::Quaternion rollBase_;
    float roll_ = 0.0f;
    bool rollKnown_ = false;

    std::shared_ptr<Engine::Shader> rayIntersectShader_;
    std::shared_ptr<Engine::Shader> blendVolumeShader_;
    std::shared_ptr<Engine::Shader> volumePlaceholderShader_;
    std::shared_ptr<Engine::Material> rayIntersectMaterial_;
    std::shared_ptr<Engine::Material> blendVolumeMaterial_;
    std::shared_ptr<Engine::Material> volumePlaceholderMaterial_;
    VolumePass pass_;
    Engine::ListenerToken loadingCompleteToken_;
    Engine::ListenerToken activeChangedToken_;
    bool listening_ = false;
};

}  // namespace Tavrisk
