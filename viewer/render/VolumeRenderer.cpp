#include "viewer/render/VolumeRenderer.h"

#include <algorithm>
#include <cmath>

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
#include "viewer/render/VolumeShaders.h"
#include "viewer/render/VolumeUtilities.h"
#include "viewer/volume/VolumeComponent.h"

namespace Tavrisk {
namespace {

using Engine::Material;
using Engine::RenderTexture;
using Engine::TextureFormat;
using K = VolumeShaders;
using Interface = VolumeShaderInterface;

// The longest way through the volume box (sqrt 3), which "maxSamples" steps span.
constexpr float kBoxDiagonal = 1.7320508f;

}  // namespace

// ---- Steps ----

void VolumeRenderer::OnStart() {
    Interface::StartVolumePass(
        *this, "Please add a User Layer named 'Tessaril'", "VolumeCam",
        {{K::RayCast, &rayCastShader_, &rayCastMaterial_},
         {K::OpaqueDepth, &opaqueDepthShader_},
         {K::CullingDepthFront, &cullDepthFrontShader_},
         {K::CullingDepthBack, &cullDepthBackShader_},
         {K::BlendVolume, &blendVolumeShader_, &blendVolumeMaterial_},
         {K::VolumePlaceholder, &volumePlaceholderShader_, &volumePlaceholderMaterial_}},
        pass_);
}

void VolumeRenderer::OnDestroy() {
    sceneObject().scene().Destroy(pass_.cameraObject);
}

void VolumeRenderer::SetVolumeProperties(const VolumeComponent& volume,
                                         const std::shared_ptr<RenderTexture>& depth,
                                         const std::shared_ptr<RenderTexture>& front,
                                         const std::shared_ptr<RenderTexture>& back) {
    Material& m = *rayCastMaterial_;
    Interface::setDataGroup(m, volume);
    const bool overlayActive = Interface::setOverlayGroup(m, volume);
    if (overlayActive)
        Interface::setKeyword(m, K::OVERLAY_VOIDS_CULLING, volume.overlayVoidsCulling());

    // The passes ran only where they can change the picture.
    Interface::setKeyword(m, K::DEPTH_TEST, depth != nullptr);
    if (depth)
        m.SetTexture("depth2D", depth);

    if (front) {
        Interface::setKeyword(m, K::INVERT_CULLING, volume.invertCulling());
        Interface::setKeyword(m, K::CULLING, !volume.invertCulling());
        m.SetTexture("cullFront2D", front);
        m.SetTexture("cullBack2D", back);
    } else {
        m.DisableKeyword(K::CULLING);
        m.DisableKeyword(K::INVERT_CULLING);
    }

    if (volume.enableLight()) {
        m.SetFloat("surfaceThr", volume.surfaceThr());
        m.SetFloat("surfaceAlpha", volume.surfaceAlpha());
        m.SetColor("ambientColor", volume.ambientColor());
        m.SetColor("diffuseColor", volume.diffuseColor());
        m.SetColor("specularColor", volume.specularColor());
        m.SetFloat("shininess", volume.shininess());
        m.SetFloat("maxShadedSamples", static_cast<float>(volume.maxShadedSamples()));
        m.SetFloat("surfaceGradientFetches", Interface::asFloat(volume.surfaceGradientFetches()));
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
    m.SetFloat("focalLength", Interface::focalLength(pass_.camera->fieldOfView()));
    m.SetFloat("nearClipPlane", pass_.camera->nearClipPlane());
    m.SetFloat("opacity", volume.opacity());
    m.SetFloat("contrast", Interface::contrastFactor(volume.contrast()));
    m.SetFloat("brightness", volume.brightness());
    Interface::setWindowProperties(m, volume);
    m.SetFloat("hideZeros", volume.hideZeros() ? 1.0f : 0.0f);
    m.SetFloat("maxSlices", volume.maxSlices());
    SetSamplingProperties(volume, overlayActive);
}

void VolumeRenderer::SetSamplingProperties(const VolumeComponent& volume, bool overlayActive) {
    Material& m = *rayCastMaterial_;
    const float slices = std::max(volume.maxSlices(), 1.0f);
    const bool transferFunction = volume.tfData() && volume.tfDataBlendMode() != VolumeBlendMode::Disabled;
    VolumeSampleTables::Inputs inputs;
    inputs.transferFunction = transferFunction ? volume.tfData() : nullptr;
    inputs.blendMode = Interface::asFloat(volume.tfDataBlendMode());
    inputs.contrast = Interface::contrastFactor(volume.contrast());
    inputs.brightness = volume.brightness();
    inputs.opacity = volume.opacity();
    inputs.valueRangeMin = volume.valueRangeMin();
    inputs.valueRangeMax = volume.valueRangeMax();
    inputs.cutMin = VolumeUtilities::windowFraction(volume.cutValueRangeMin(), inputs.valueRangeMin,
                                                    inputs.valueRangeMax);
    inputs.cutMax = VolumeUtilities::windowFraction(volume.cutValueRangeMax(), inputs.valueRangeMin,
                                                    inputs.valueRangeMax);
    // The texel's red + alpha, as the value-table paths read one-channel data, to its value: v x scale +
    // offset.
    const Engine::Color w = volume.dataChannelWeight();
    const auto format = volume.data() ? volume.data()->format() : TextureFormat::None;
    const bool oneChannel = format == TextureFormat::RHalf || format == TextureFormat::RFloat;
    const float texelScale = format == TextureFormat::Alpha8 ? w.a : w.r;
    const float texelOffset = oneChannel ? w.a - w.r : 0.0f;
    // The colour of a sample is a function of its value alone: the tables stand for all of it.
    const bool byValue = (oneChannel || format == TextureFormat::Alpha8) && texelScale != 0.0f &&
                         volume.dataType() != VolumeDataType::RGBAData &&
                         !(transferFunction && volume.tf2D()) && !overlayActive && !volume.enableLight() &&
                         !Interface::gradientCutActive(volume) &&
                         VolumeSampleTables::ValueTablesApply(inputs);
    // With leaping, the value tables' paths skip the bricks that show nothing and sample what shows at
    // least once a voxel: a step longer than a voxel passes over thin slabs and turns silhouettes into
    // steps, and where nothing is skipped each sample costs the same.
    const bool skipEmpty = byValue && leap() > 1.0f;
    float samples = static_cast<float>(std::max(volume.maxSamples(), 1));
    if (skipEmpty)
        samples = std::max(samples, std::ceil(kBoxDiagonal * slices));
    // As the program steps: the box diagonal over its samples, in voxels of the largest axis.
    const float voxelsPerStep = kBoxDiagonal * slices / samples;
    inputs.voxelsPerStep = voxelsPerStep;
    // Steps longer than a voxel can pass over what lies between their samples: pre-integrate them.
    const bool preIntegrate = byValue && voxelsPerStep > 1.0f;
    bool skipping = false;
    VolumeSampleTables& tables = tables_[&volume];
    if (byValue) {
        tables.UpdateValueTables(inputs);
        constexpr int sampleSize = VolumeSampleTables::kSampleTableSize;
        const int size = preIntegrate ? VolumeSampleTables::kPreIntegratedSize : sampleSize;
        m.SetTexture("_SampleTable2D", tables.sampleTable());
        if (preIntegrate) {
            m.SetTexture("_PreIntegrated2D", tables.preIntegrated());
            m.SetFloat("_RefinedSteps", static_cast<float>(tables.refinedSteps()));
        }
        const auto toTable = [&](int entries) {
            const float scale = tables.valueScale(entries);
            return std::pair(texelScale * scale, texelOffset * scale + tables.valueBias(entries));
        };
        const auto [scale, bias] = toTable(size);
        const auto [sampleScale, sampleBias] = toTable(sampleSize);
        m.SetVector("_ValueToTable", Engine::Vector4(scale, bias, sampleScale, sampleBias));
        m.SetFloat("_ZeroTexel", -texelOffset / texelScale);
        m.SetFloat("_StepSamples", samples);
        if (skipEmpty) {
            VolumeBrickMap& bricks = bricks_[&volume];
            // Without a brick map (no device) the same steps are simply all taken.
            skipping = bricks.Update(volume.data(), *tables.sampleTable(), tables.revision(), sampleScale,
                                     sampleBias);
            if (skipping) {
                m.SetTexture("_EmptyBricks3D", bricks.distances());
                m.SetFloat("_BrickVoxels", static_cast<float>(bricks.brickVoxels()));
            }
        }
    } else {
        tables.UpdateOpacityCorrection(voxelsPerStep);
        m.SetTexture("_OpacityCorrection2D", tables.opacityCorrection());
    }
    Interface::setKeyword(m, K::PREINTEGRATED, preIntegrate);
    Interface::setKeyword(m, K::SAMPLE_TABLE, byValue && !preIntegrate);
    Interface::setKeyword(m, K::LEAP, leap() > 1.0f && (!byValue || skipping));
    // Where zeros would not show anyway, leaving them out costs nothing.
    Interface::setKeyword(m, K::HIDE_ZEROS,
                          volume.hideZeros() && (!byValue || VolumeSampleTables::ZeroShows(inputs)));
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
    // Tables of volumes no longer listed (or gone) are let go.
    const auto unlisted = [this](const auto& entry) {
        return std::none_of(
            volumeObjects().begin(), volumeObjects().end(),
            [&entry](const Engine::Handle<VolumeComponent>& v) { return v && &*v == entry.first; });
    };
    std::erase_if(tables_, unlisted);
    std::erase_if(bricks_, unlisted);
    const bool anyActive = n >= 1 && VolumeComponent::active();
    VolumeUtilities::sortTwo(distances, order);
    if (!anyActive || !view) {
        Engine::Graphics::Blit(source, destination);
        return;
    }

    Engine::Camera& cam = *pass_.camera;
    cam.CopyFrom(*view);
    cam.SetClearFlags(Engine::CameraClearFlags::SolidColor);
    cam.SetRect(Engine::Rect(0, 0, 1, 1));
    cam.SetBackgroundColor(Engine::Color(0, 0, 0, 1));
    const int width = source->width(), height = source->height();
    Engine::TemporaryTarget front, back, depth;
    // A pass with nothing to draw would only clear its target, and its fetch per ray would change nothing
    // (no culling geometry cuts nothing, no opaque scene stops no ray). Inverted culling keeps only what
    // the geometry encloses, so it needs its passes either way.
    const bool anyInverts =
        std::any_of(volumeObjects().begin(), volumeObjects().end(),
                    [](const Engine::Handle<VolumeComponent>& v) { return v && v->invertCulling(); });
    if (enableCulling() && (anyInverts || cam.DrawsAnythingWith(cullDepthFrontShader_, "VolumeTag"))) {
        front = Engine::TemporaryTarget(width, height, 24, TextureFormat::RFloat);
        back = Engine::TemporaryTarget(width, height, 24, TextureFormat::RFloat);
        cam.SetTargetTexture(front.get());
        cam.RenderWithShader(cullDepthFrontShader_, "VolumeTag");
        cam.SetTargetTexture(back.get());
        cam.RenderWithShader(cullDepthBackShader_, "VolumeTag");
    }
    if (enableDepthTest() && cam.DrawsAnythingWith(opaqueDepthShader_, "RenderType")) {
        cam.SetBackgroundColor(Engine::Color(1, 1, 1, 1));
        depth = Engine::TemporaryTarget(width, height, 24, TextureFormat::RFloat);
        cam.SetTargetTexture(depth.get());
        cam.RenderWithShader(opaqueDepthShader_, "RenderType");
    }
    cam.SetBackgroundColor(Engine::Color(0, 0, 0, 0));
    cam.SetCullingMask(pass_.layerMask);

    bool blended = false;
    for (std::int32_t k = n - 1; k >= 0; --k) {
        const Engine::Handle<VolumeComponent>& v =
            volumeObjects()[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])];
        if (!v || !VolumeComponent::active())
            continue;
        Engine::SceneObject& object = v->sceneObject();
        Engine::Handle<Engine::MeshRenderer> renderer = object.GetComponent<Engine::MeshRenderer>();
        object.SetLayer(pass_.layer);
        const Engine::TemporaryTarget image(Interface::scaledSide(width, v->resolution()),
                                            Interface::scaledSide(height, v->resolution()), 0,
                                            TextureFormat::RGBAFloat);
        SetVolumeProperties(*v, depth.get(), front.get(), back.get());
        cam.SetTargetTexture(image.get());
        if (renderer)
            renderer->SetMaterial(rayCastMaterial_);
        // The pass keeps the faces where rays leave the box; a mirroring view or a mirrored box turns
        // their winding round. World to camera flips z, so a view that keeps it has a positive determinant.
        const Engine::Matrix4x4 toClip =
            cam.projectionMatrix() * cam.worldToCameraMatrix() * object.transform().localToWorldMatrix();
        const bool invertedBefore = Engine::Graphics::GetInvertCulling();
        Engine::Graphics::SetInvertCulling(toClip.determinant() < 0.0f);
        cam.Render();
        Engine::Graphics::SetInvertCulling(invertedBefore);
        if (renderer)
            renderer->SetMaterial(volumePlaceholderMaterial_);
        object.SetLayer(Engine::Layers::kDefault);

        // The picture so far is the next blend's input; after the last blend it stays where it is.
        if (blended)
            Engine::Graphics::Blit(destination, source);
        blendVolumeMaterial_->SetTexture("_VolumeTex", image.get());
        Engine::Graphics::Blit(source, destination, blendVolumeMaterial_);
        blended = true;
    }
    // Every listed volume was gone: the picture still has to reach the destination.
    if (!blended)
        Engine::Graphics::Blit(source, destination);
    cam.SetTargetTexture(nullptr);
    // In this order, so that the pool hands the same targets to the same passes next frame.
    depth.Release();
    front.Release();
    back.Release();
}

}  // namespace Tavrisk
