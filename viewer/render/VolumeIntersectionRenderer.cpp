#include "viewer/render/VolumeIntersectionRenderer.h"

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/RenderTexture.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/Texture2D.h"
#include "engine/graphics/Texture3D.h"
#include "engine/math/Matrix4x4.h"
#include "engine/ui/Slider.h"
#include "viewer/data/OrientationUtils.h"
#include "viewer/data/VolumeInfo.h"
#include "viewer/render/VolumeShaderInterface.h"
#include "viewer/render/VolumeShaders.h"
#include "viewer/volume/VolumeComponent.h"
#include "viewer/volume/VolumeFileLoader.h"

namespace Tavrisk {
namespace {

using Engine::Material;
using Engine::Quaternion;
using Engine::RenderTexture;
using K = VolumeShaders;

struct ResetValues {
    float roll;
    bool flipHorizontal;
    bool inversePlane;
};

// The view resets of a head-first supine picture; `Volume` has none.
const ResetValues* ResetFor(ScanView view) {
    static const ResetValues coronal{0.0f, false, false};
    static const ResetValues sagittal{90.0f, false, true};
    static const ResetValues transverse{0.0f, true, false};
    switch (view) {
        case ScanView::Coronal:
            return &coronal;
        case ScanView::Sagittal:
            return &sagittal;
        case ScanView::Transverse:
            return &transverse;
        case ScanView::Volume:
            break;
    }
    return nullptr;
}

}  // namespace

void VolumeIntersectionRenderer::SetPlaneOffset(float value) {
    planeOffset_ = value;
    VolumeInfo::UpdateSlice(scanView_, value);
    planeOffsetChanged_.Invoke(value);
}

// ---- Camera pose ----

void VolumeIntersectionRenderer::SetRoll(Engine::Camera& cam, float degrees) {
    Engine::Transform& t = cam.transform();
    // Re-derive the base when the pose was set from elsewhere since the last roll.
    if (!rollKnown_ || !(t.localRotation() == rollBase_ * Quaternion::Euler(0, 0, roll_))) {
        roll_ = t.localEulerAngles().z;
        rollBase_ = t.localRotation() * Quaternion::Euler(0, 0, -roll_);
        rollKnown_ = true;
    }
    roll_ = degrees;
    t.SetLocalRotation(rollBase_ * Quaternion::Euler(0, 0, roll_));
    // Keep the stored rotation exactly as set, so that the comparison above holds next time.
    rollBase_ = t.localRotation() * Quaternion::Euler(0, 0, -roll_);
}

void VolumeIntersectionRenderer::RotateCamera(Engine::Camera& cam, float angle) {
    Engine::Transform& t = cam.transform();
    const float current = rollKnown_ && t.localRotation() == rollBase_ * Quaternion::Euler(0, 0, roll_)
                              ? roll_
                              : t.localEulerAngles().z;
    SetRoll(cam, scanView_ == ScanView::Transverse ? current - angle : current + angle);
}

void VolumeIntersectionRenderer::rotateIntersectCamera() {
    Engine::Handle<Engine::Camera> own = sceneObject().GetComponent<Engine::Camera>();
    if (own)
        RotateCamera(*own, 90.0f);
    VolumeInfo::UpdateRotation(scanView_, 1, false);
}

void VolumeIntersectionRenderer::flipIntersectCamera() {
    flipHorizontal_ = !flipHorizontal_;
    VolumeInfo::UpdateFlip(scanView_, flipHorizontal_);
}

void VolumeIntersectionRenderer::magnifyIntersectCamera() {
    Engine::Handle<Engine::Camera> own = sceneObject().GetComponent<Engine::Camera>();
    if (own && magnifySlider)
        own->SetOrthographicSize(magnifySlider->value());
}

void VolumeIntersectionRenderer::ResetTHFS() {
    const ResetValues* reset = ResetFor(scanView_);
    if (!reset)
        return;
    if (Engine::Handle<Engine::Camera> own = sceneObject().GetComponent<Engine::Camera>())
        SetRoll(*own, reset->roll);
    flipHorizontal_ = reset->flipHorizontal;
    inversePlane = reset->inversePlane;
}

void VolumeIntersectionRenderer::CameraOrientation(bool isLoaded) {
    (void)isLoaded;
    planeNormal_ = OrientationUtils::CalculatePlaneNormals(scanView_);
}

void VolumeIntersectionRenderer::ResetRotation(bool val) {
    (void)val;
    ResetTHFS();
    inversePlane = OrientationUtils::OrientationPlaneInverse(scanView_, inversePlane);
    VolumeInfo::UpdateFlip(scanView_, flipHorizontal_);
    VolumeInfo::UpdateRotation(scanView_, 0, true);
}

// ---- Steps ----

void VolumeIntersectionRenderer::OnStart() {
    if (!VolumeShaderInterface::StartVolumePass(
            *this, "Please add Layer named 'Tessaril", "IntersectionCam",
            {{K::RayIntersect, &rayIntersectShader_, &rayIntersectMaterial_},
             {K::BlendVolume, &blendVolumeShader_, &blendVolumeMaterial_},
             {K::VolumePlaceholder, &volumePlaceholderShader_, &volumePlaceholderMaterial_}},
            pass_))
        return;

    // The listeners go when the component does: the events are static and outlive it.
    loadingCompleteToken_ =
        VolumeFileLoader::LoadingComplete().AddListener([this](bool loaded) { CameraOrientation(loaded); });
    activeChangedToken_ =
        VolumeComponent::activeChanged().AddListener([this](bool val) { ResetRotation(val); });
    listening_ = true;
}

void VolumeIntersectionRenderer::OnDestroy() {
    if (listening_) {
        VolumeFileLoader::LoadingComplete().RemoveListener(loadingCompleteToken_);
        VolumeComponent::activeChanged().RemoveListener(activeChangedToken_);
        listening_ = false;
    }
    sceneObject().scene().Destroy(pass_.cameraObject);
}

void VolumeIntersectionRenderer::OnPreCull() {
    Engine::Handle<Engine::Camera> own = sceneObject().GetComponent<Engine::Camera>();
    if (!own)
        return;
    own->ResetWorldToCameraMatrix();
    own->ResetProjectionMatrix();
    const Engine::Vector3 mirror = flipHorizontal_ ? Engine::Vector3(-1, 1, 1) : Engine::Vector3(1, 1, 1);
    own->SetProjectionMatrix(own->projectionMatrix() * Engine::Matrix4x4::Scale(mirror));
}

void VolumeIntersectionRenderer::OnPreRender() {
    Engine::Graphics::SetInvertCulling(flipHorizontal_);
}

void VolumeIntersectionRenderer::OnPostRender() {
    Engine::Graphics::SetInvertCulling(false);
}

void VolumeIntersectionRenderer::OnRenderImage(const std::shared_ptr<RenderTexture>& source,
                                               const std::shared_ptr<RenderTexture>& destination) {
    Engine::Handle<Engine::Camera> view = sceneObject().GetComponent<Engine::Camera>();
    if (!VolumeComponent::active() || !volumeComponent || !view) {
        Engine::Graphics::Blit(source, destination);
        return;
    }
    VolumeComponent& volume = *volumeComponent;
    Engine::SceneObject& object = volume.sceneObject();
    object.SetLayer(pass_.layer);
    const Engine::TemporaryTarget image(
        VolumeShaderInterface::scaledSide(source->width(), volume.resolution()),
        VolumeShaderInterface::scaledSide(source->height(), volume.resolution()), 0,
        Engine::TextureFormat::RGBAFloat);
    Engine::Camera& cam = *pass_.camera;
    cam.CopyFrom(*view);
    cam.SetClearFlags(Engine::CameraClearFlags::SolidColor);
    cam.SetRect(Engine::Rect(0, 0, 1, 1));
    cam.SetCullingMask(pass_.layerMask);
    cam.SetBackgroundColor(Engine::Color(0, 0, 0, 1));

    Material& m = *rayIntersectMaterial_;
    VolumeShaderInterface::setDataGroup(m, volume);
    VolumeShaderInterface::setOverlayGroup(m, volume);
    m.SetTexture("data3D", volume.data());
    m.SetTexture("rayOffset2D", volume.rayOffset());
    m.SetColor("dataChannelWeight", volume.dataChannelWeight());
    m.SetFloat("maxSamples", static_cast<float>(volume.maxSamples()));
    m.SetFloat("maxSlices", volume.maxSlices());
    m.SetFloat("focalLength", VolumeShaderInterface::focalLength(cam.fieldOfView()));
    m.SetFloat("nearClipPlane", cam.nearClipPlane());
    m.SetFloat("contrast", VolumeShaderInterface::contrastFactor(volume.contrast()));
    m.SetFloat("brightness", volume.brightness());
    VolumeShaderInterface::setWindowProperties(m, volume);
    m.SetVector("planeNormal", Engine::Vector4(planeNormal_.x, planeNormal_.y, planeNormal_.z, 0));
    m.SetFloat("planeOffset", inversePlane ? -planeOffset_ : planeOffset_);

    cam.SetTargetTexture(image.get());
    Engine::Handle<Engine::MeshRenderer> renderer = object.GetComponent<Engine::MeshRenderer>();
    if (renderer)
        renderer->SetMaterial(rayIntersectMaterial_);
    if (intersectMat_ && intersectMat_->material())
        intersectMat_->material()->SetMainTexture(image.get());
    cam.Render();
    if (renderer)
        renderer->SetMaterial(volumePlaceholderMaterial_);
    object.SetLayer(Engine::Layers::kDefault);
    cam.SetTargetTexture(nullptr);

    blendVolumeMaterial_->SetTexture("_VolumeTex", image.get());
    Engine::Graphics::Blit(source, destination, blendVolumeMaterial_);
}

}  // namespace Tavrisk
