/*
 * Draws the listed volumes by ray casting and blends them into the picture of the camera on the
 * same scene object. OnStart prepares the volume layer, the shaders, three shared materials and a
 * disabled helper camera. In each frame OnRenderImage makes the helper camera follow the view,
 * renders the optional culling and depth images, and then takes the volumes one at a time. For
 * each, SetVolumeProperties fills the one ray-cast material, the volume is rendered alone into its
 * own target, and that image is blended over the result so far.
 */
#include "viewer/VolumeRenderer.h"

#include <cmath>

#include "engine/graphics/Graphics.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/RenderTexture.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/Texture2D.h"
#include "engine/graphics/Texture3D.h"
#include "viewer/VolumeComponent.h"
#include "viewer/VolumeShaders.h"
#include "viewer/VolumeUtilities.h"

namespace Tavrisk {
namespace {

using Engine::Material;
using Engine::RenderTexture;
using Engine::TextureFormat;
using K = VolumeShaders;

// The off branch matters as much as the on branch: the ray-cast material is reused from volume to
// volume and frame to frame, so a keyword that is not switched off stays on for the next volume.
void SetKeyword(Material& material, const char* keyword, bool on) {
    if (on)
        material.EnableKeyword(keyword);
    else
        material.DisableKeyword(keyword);
}

float AsFloat(auto enumeration) {
    return static_cast<float>(static_cast<std::int32_t>(enumeration));
}

}  // namespace

// ---- Shader interface ----

bool VolumeRenderer::gradientCutActive(const VolumeComponent& volume) {
    // False for the full range 0 to 1, so the gradient cut is left out of the shader until a limit
    // moves inwards: 0 and 1 give false, 0.1 and 1 give true.
    return volume.cutGradientRangeMin() > 0.0f || volume.cutGradientRangeMax() < 1.0f;
}

// The window limits go out unchanged, but the cut limits pass through windowFraction together with
// their window. Each cut property therefore depends on three values, and moving valueRangeMin
// alone can change both value cuts, so the group has to be set as a whole.
void VolumeRenderer::setWindowProperties(Material& material, const VolumeComponent& volume) {
    const float valueMin = volume.valueRangeMin(), valueMax = volume.valueRangeMax();
    const float gradientMin = volume.gradientRangeMin(), gradientMax = volume.gradientRangeMax();
    material.SetFloat("valueRangeMin", valueMin);
    material.SetFloat("valueRangeMax", valueMax);
    material.SetFloat("cutValueRangeMin",
                      VolumeUtilities::windowFraction(volume.cutValueRangeMin(), valueMin, valueMax));
    material.SetFloat("cutValueRangeMax",
                      VolumeUtilities::windowFraction(volume.cutValueRangeMax(), valueMin, valueMax));
    material.SetFloat("gradientRangeMin", gradientMin);
    material.SetFloat("gradientRangeMax", gradientMax);
    material.SetFloat("cutGradientRangeMin", VolumeUtilities::windowFraction(volume.cutGradientRangeMin(),
                                                                             gradientMin, gradientMax));
    material.SetFloat("cutGradientRangeMax", VolumeUtilities::windowFraction(volume.cutGradientRangeMax(),
                                                                             gradientMin, gradientMax));
}

// Chooses one of four exclusive modes: RGBA data, 1D transfer function, 2D transfer function, or
// none of them. Each branch sets all three mode keywords, so a mode from the previous volume
// cannot linger. RGBA data wins over a transfer function and also rules out the gradient cut.
void VolumeRenderer::setDataGroup(Material& material, const VolumeComponent& volume) {
    SetKeyword(material, K::GRADIENT_CUT,
               volume.dataType() != VolumeDataType::RGBAData && gradientCutActive(volume));
    if (volume.dataType() == VolumeDataType::RGBAData) {
        material.EnableKeyword(K::RGBA_DATA);
        material.DisableKeyword(K::TF_DATA);
        material.DisableKeyword(K::TF_DATA_2D);
    } else if (volume.tfData() && volume.tfDataBlendMode() != VolumeBlendMode::Disabled) {
        material.SetTexture("tfData2D", volume.tfData());
        material.SetFloat("tfDataBlendMode", AsFloat(volume.tfDataBlendMode()));
        SetKeyword(material, K::TF_DATA_2D, volume.tf2D());
        SetKeyword(material, K::TF_DATA, !volume.tf2D());
        material.DisableKeyword(K::RGBA_DATA);
    } else {
        material.DisableKeyword(K::RGBA_DATA);
        material.DisableKeyword(K::TF_DATA);
        material.DisableKeyword(K::TF_DATA_2D);
    }
}

// Returns true when an overlay texture is set and its blend mode is not Disabled. That says
// nothing about the keywords: an overlay without RGBA data and without a usable transfer function
// gives true with both keywords off.
bool VolumeRenderer::setOverlayGroup(Material& material, const VolumeComponent& volume) {
    const bool active = volume.overlay() && volume.overlayBlendMode() != VolumeBlendMode::Disabled;
    if (!active) {
        material.DisableKeyword(K::RGBA_OVERLAY);
        material.DisableKeyword(K::TF_OVERLAY);
        return false;
    }
    auto setCommon = [&] {
        material.SetTexture("overlay3D", volume.overlay());
        material.SetColor("overlayChannelWeight", volume.overlayChannelWeight());
        material.SetFloat("overlayBlendMode", AsFloat(volume.overlayBlendMode()));
    };
    if (volume.overlayType() == VolumeDataType::RGBAData) {
        setCommon();
        material.EnableKeyword(K::RGBA_OVERLAY);
        material.DisableKeyword(K::TF_OVERLAY);
    } else if (volume.tfOverlay() && volume.tfOverlayBlendMode() != VolumeBlendMode::Disabled) {
        setCommon();
        material.SetTexture("tfOverlay2D", volume.tfOverlay());
        material.SetFloat("tfOverlayBlendMode", AsFloat(volume.tfOverlayBlendMode()));
        material.EnableKeyword(K::TF_OVERLAY);
        material.DisableKeyword(K::RGBA_OVERLAY);
    } else {
        material.DisableKeyword(K::RGBA_OVERLAY);
        material.DisableKeyword(K::TF_OVERLAY);
    }
    return true;
}

// Maps the contrast setting to a multiplier: -1 gives 0, 0 gives 1 (no change), 0.5 gives 1.5 x
// 1.1 / 0.6 = 2.75 and 1 gives about 22. The 1.1 keeps the divisor above zero up to 1; at 1.1 it
// would reach zero, and the contrast setter does not clamp.
float VolumeRenderer::contrastFactor(float contrast) {
    return (contrast + 1.0f) * 1.1f / (1.1f - contrast);
}

// The distance at which an image plane of half height 1 fills the field of view. 0.017453292 turns
// degrees into radians: 90 degrees gives 1, 60 degrees gives about 1.732.
float VolumeRenderer::focalLength(float fieldOfViewDegrees) {
    return 1.0f / std::tan(fieldOfViewDegrees * 0.017453292f * 0.5f);
}

int VolumeRenderer::scaledSide(int side, float resolution) {
    // A resolution below 1 (or not a number) must not ask the pool for an empty or oversized target.
    const float scaled = static_cast<float>(side) / resolution;
    // Written as a negated comparison so that NaN, which fails every ordered comparison, also ends
    // at 1, as do negative results. A side of 1080 at resolution 4 gives 270, at 3.5 it gives 308
    // (truncated), and at 0.5 it stays 1080.
    if (!(scaled >= 1.0f))
        return 1;
    return scaled > static_cast<float>(side) ? side : static_cast<int>(scaled);
}

// ---- Steps ----

void VolumeRenderer::OnStart() {
    volumeLayer_ = Engine::Layers::NameToLayer("Tessaril");
    // Without the layer a volume cannot be rendered alone, so the component disables itself and
    // returns before any shader, material or camera exists.
    if (volumeLayer_ < 0) {
        Engine::Log::Write("Please add a User Layer named 'Tessaril'");
        SetEnabled(false);
        return;
    }
    // Culling masks hold one bit per layer: layer 8 gives 256.
    volumeLayerMask_ = 1 << volumeLayer_;
    rayCastShader_ = Engine::Shader::Find(K::RayCast);
    opaqueDepthShader_ = Engine::Shader::Find(K::OpaqueDepth);
    cullDepthFrontShader_ = Engine::Shader::Find(K::CullingDepthFront);
    cullDepthBackShader_ = Engine::Shader::Find(K::CullingDepthBack);
    blendVolumeShader_ = Engine::Shader::Find(K::BlendVolume);
    volumePlaceholderShader_ = Engine::Shader::Find(K::VolumePlaceholder);
    rayCastMaterial_ = std::make_shared<Material>(rayCastShader_);
    blendVolumeMaterial_ = std::make_shared<Material>(blendVolumeShader_);
    volumePlaceholderMaterial_ = std::make_shared<Material>(volumePlaceholderShader_);
    volumeCamObject_ = sceneObject().scene().CreateObject("VolumeCam");
    volumeCam_ = volumeCamObject_->AddComponent<Engine::Camera>();
    // Kept disabled so that it draws only when OnRenderImage calls it explicitly.
    volumeCam_->SetEnabled(false);
}

void VolumeRenderer::OnDestroy() {
    sceneObject().scene().Destroy(volumeCamObject_);
}

// Call it after the helper camera has copied the view, because the focal length and near plane are
// read from that camera. The three textures may be empty when their pass is switched off; they are
// bound only when depth testing or culling is enabled.
void VolumeRenderer::SetVolumeProperties(const VolumeComponent& volume,
                                         const std::shared_ptr<RenderTexture>& depth,
                                         const std::shared_ptr<RenderTexture>& front,
                                         const std::shared_ptr<RenderTexture>& back) {
    Material& m = *rayCastMaterial_;
    setDataGroup(m, volume);
    if (setOverlayGroup(m, volume))
        SetKeyword(m, K::OVERLAY_VOIDS_CULLING, volume.overlayVoidsCulling());

    SetKeyword(m, K::DEPTH_TEST, enableDepthTest());
    if (enableDepthTest())
        m.SetTexture("depth2D", depth);

    if (enableCulling()) {
        // Exactly one of the two culling keywords is on while culling is enabled, and neither
        // otherwise.
        SetKeyword(m, K::INVERT_CULLING, volume.invertCulling());
        SetKeyword(m, K::CULLING, !volume.invertCulling());
        m.SetTexture("cullFront2D", front);
        m.SetTexture("cullBack2D", back);
    } else {
        m.DisableKeyword(K::CULLING);
        m.DisableKeyword(K::INVERT_CULLING);
    }

    // LIGHT and TF_LIGHT exclude each other; having a light transfer function texture is what
    // selects TF_LIGHT. With lighting off, the old light values stay in the material while both
    // keywords are cleared.
    if (volume.enableLight()) {
        m.SetFloat("surfaceThr", volume.surfaceThr());
        m.SetFloat("surfaceAlpha", volume.surfaceAlpha());
        m.SetColor("ambientColor", volume.ambientColor());
        m.SetColor("diffuseColor", volume.diffuseColor());
        m.SetColor("specularColor", volume.specularColor());
        m.SetFloat("shininess", volume.shininess());
        m.SetFloat("maxShadedSamples", static_cast<float>(volume.maxShadedSamples()));
        m.SetFloat("surfaceGradientFetches", AsFloat(volume.surfaceGradientFetches()));
        if (volume.tfLight()) {
            m.SetTexture("tfLight2D", volume.tfLight());
            m.EnableKeyword(K::TF_LIGHT);
            m.DisableKeyword(K::LIGHT);
        } else {
            m.EnableKeyword(K::LIGHT);
            m.DisableKeyword(K::TF_LIGHT);
        }
    } else {
        m.DisableKeyword(K::LIGHT);
        m.DisableKeyword(K::TF_LIGHT);
    }

    m.SetTexture("data3D", volume.data());
    m.SetTexture("rayOffset2D", volume.rayOffset());
    m.SetColor("dataChannelWeight", volume.dataChannelWeight());
    m.SetFloat("leap", leap());
    m.SetFloat("maxSamples", static_cast<float>(volume.maxSamples()));
    m.SetFloat("focalLength", focalLength(volumeCam_->fieldOfView()));
    m.SetFloat("nearClipPlane", volumeCam_->nearClipPlane());
    m.SetFloat("opacity", volume.opacity());
    m.SetFloat("contrast", contrastFactor(volume.contrast()));
    m.SetFloat("brightness", volume.brightness());
    setWindowProperties(m, volume);
    m.SetFloat("hideZeros", volume.hideZeros() ? 1.0f : 0.0f);
    m.SetFloat("maxSlices", volume.maxSlices());
}

void VolumeRenderer::OnRenderImage(const std::shared_ptr<RenderTexture>& source,
                                   const std::shared_ptr<RenderTexture>& destination) {
    Engine::Handle<Engine::Camera> view = sceneObject().GetComponent<Engine::Camera>();
    const auto n = static_cast<std::int32_t>(volumeObjects().size());
    std::vector<float> distances(static_cast<std::size_t>(n));
    std::vector<std::int32_t> order(static_cast<std::size_t>(n));
    const Engine::Vector3 eye = transform().position();
    const Engine::Vector3 forward = transform().forward();
    for (std::int32_t i = 0; i < n; ++i) {
        order[static_cast<std::size_t>(i)] = i;
        const Engine::Handle<VolumeComponent>& v = volumeObjects()[static_cast<std::size_t>(i)];
        // A volume that is gone sorts like one at the eye; it is skipped when its turn comes.
        distances[static_cast<std::size_t>(i)] =
            v ? Engine::Vector3::Dot(v->transform().position() - eye, forward) : 0.0f;
    }
    const bool anyActive = n >= 1 && VolumeComponent::active();
    // Reorders the indices along with the distances, so order[k] still names the volume that
    // distances[k] belongs to and the volume list itself stays untouched.
    VolumeUtilities::sortTwo(distances, order);
    if (!anyActive || !view) {
        Engine::Graphics::Blit(source, destination);
        return;
    }

    Engine::Camera& cam = *volumeCam_;
    // Has to come before the setters below, which override parts of the copied view. It is
    // repeated each frame so that the helper camera follows changes of position and field of view.
    cam.CopyFrom(*view);
    cam.SetClearFlags(Engine::CameraClearFlags::SolidColor);
    cam.SetRect(Engine::Rect(0, 0, 1, 1));
    cam.SetBackgroundColor(Engine::Color(0, 0, 0, 1));
    const int width = source->width(), height = source->height();
    // Declared outside the branches because the ray casting further down still reads them; a
    // target whose pass is off stays empty.
    Engine::TemporaryTarget front, back, depth;
    if (enableCulling()) {
        front = Engine::TemporaryTarget(width, height, 24, TextureFormat::RFloat);
        back = Engine::TemporaryTarget(width, height, 24, TextureFormat::RFloat);
        cam.SetTargetTexture(front.get());
        cam.RenderWithShader(cullDepthFrontShader_, "VolumeTag");
        cam.SetTargetTexture(back.get());
        cam.RenderWithShader(cullDepthBackShader_, "VolumeTag");
    }
    if (enableDepthTest()) {
        // Pixels where nothing is drawn read 1 in the depth image, whereas the culling images were
        // cleared to 0.
        cam.SetBackgroundColor(Engine::Color(1, 1, 1, 1));
        depth = Engine::TemporaryTarget(width, height, 24, TextureFormat::RFloat);
        cam.SetTargetTexture(depth.get());
        cam.RenderWithShader(opaqueDepthShader_, "RenderType");
    }
    // Clears to zero alpha, so pixels the volume does not cover carry no colour or opacity into
    // the blend.
    cam.SetBackgroundColor(Engine::Color(0, 0, 0, 0));
    // Narrowed only now, since the culling and depth passes above need to see more than the volume
    // layer. From here on the camera sees just the volume that the loop has moved onto that layer.
    cam.SetCullingMask(volumeLayerMask_);

    bool blended = false;
    for (std::int32_t k = n - 1; k >= 0; --k) {
        const Engine::Handle<VolumeComponent>& v =
            volumeObjects()[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])];
        if (!v || !VolumeComponent::active())
            continue;
        Engine::SceneObject& object = v->sceneObject();
        Engine::Handle<Engine::MeshRenderer> renderer = object.GetComponent<Engine::MeshRenderer>();
        object.SetLayer(volumeLayer_);
        // Each volume has its own resolution: a 1920 x 1080 picture at resolution 2 is ray cast at
        // 960 x 540. The target lasts for one turn of the loop.
        const Engine::TemporaryTarget image(scaledSide(width, v->resolution()),
                                            scaledSide(height, v->resolution()), 0, TextureFormat::RGBAFloat);
        SetVolumeProperties(*v, depth.get(), front.get(), back.get());
        cam.SetTargetTexture(image.get());
        // The ray-cast material is on the renderer only for this one render. The placeholder goes
        // back straight afterwards, so other cameras do not draw the volume with this view's
        // settings.
        if (renderer)
            renderer->SetMaterial(rayCastMaterial_);
        cam.Render();
        if (renderer)
            renderer->SetMaterial(volumePlaceholderMaterial_);
        // Takes the volume off the layer again; otherwise it would also appear in the image of the
        // next one. The object ends on the default layer, whatever layer it had before.
        object.SetLayer(Engine::Layers::kDefault);

        blendVolumeMaterial_->SetTexture("_VolumeTex", image.get());
        Engine::Graphics::Blit(source, destination, blendVolumeMaterial_);
        // Copies the result back so that the next volume blends over it. With two volumes, the
        // second blend reads a source that already contains the first. The caller's source is
        // therefore overwritten.
        Engine::Graphics::Blit(destination, source);
        blended = true;
    }
    // Every listed volume was gone: the picture still has to reach the destination.
    if (!blended)
        Engine::Graphics::Blit(source, destination);
    // Detaches the camera from the last target, so it does not keep pointing at one that has been
    // given back.
    cam.SetTargetTexture(nullptr);
    // In this order, so that the pool hands the same targets to the same passes next frame.
    depth.Release();
    front.Release();
    back.Release();
}

}  // namespace Tavrisk
