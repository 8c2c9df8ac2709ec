/*
 * Carries the settings of a VolumeComponent over to the keywords and properties of a renderer's
 * materials, and sets up the layer, shaders, materials and camera a renderer starts with. The
 * setters keep no state of their own: they read the volume and write the material, which then
 * holds whatever the last call left in it. A keyword stays on until it is switched off, so each
 * branch of the data and overlay groups settles all keywords of its group. The remaining helpers
 * are plain arithmetic.
 */
#include "viewer/render/VolumeShaderInterface.h"

#include <cmath>

#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/Texture2D.h"
#include "engine/graphics/Texture3D.h"
#include "viewer/render/VolumeShaders.h"
#include "viewer/render/VolumeUtilities.h"
#include "viewer/volume/VolumeComponent.h"

namespace Tavrisk {
namespace {

using Engine::Material;
using K = VolumeShaders;

}  // namespace

// ---- The start step ----

bool VolumeShaderInterface::StartVolumePass(Engine::Component& renderer, const char* missingLayerLine,
                                            const char* cameraName, std::initializer_list<ShaderSlot> shaders,
                                            VolumePass& pass) {
    // Checked before anything is written, so a failed start leaves `pass` and all the slots as
    // they were.
    const int layer = Engine::Layers::NameToLayer("Tessaril");
    if (layer < 0) {
        Engine::Log::Write(missingLayerLine);
        renderer.SetEnabled(false);
        return false;
    }
    pass.layer = layer;
    // The same layer as a single bit: layer 8 gives the mask 256.
    pass.layerMask = 1 << layer;
    for (const ShaderSlot& slot : shaders)
        *slot.shader = Engine::Shader::Find(slot.name);
    // A second loop, so that all shaders are looked up before the first material is made from one.
    // `slot.shader` must point to a variable, since it is written and read here; only
    // `slot.material` may be null.
    for (const ShaderSlot& slot : shaders) {
        if (slot.material)
            *slot.material = std::make_shared<Material>(*slot.shader);
    }
    pass.cameraObject = renderer.sceneObject().scene().CreateObject(cameraName);
    pass.camera = pass.cameraObject->AddComponent<Engine::Camera>();
    pass.camera->SetEnabled(false);
    return true;
}

// ---- Keywords and properties ----

void VolumeShaderInterface::setKeyword(Material& material, const char* keyword, bool on) {
    if (on)
        material.EnableKeyword(keyword);
    else
        material.DisableKeyword(keyword);
}

bool VolumeShaderInterface::gradientCutActive(const VolumeComponent& volume) {
    return volume.cutGradientRangeMin() > 0.0f || volume.cutGradientRangeMax() < 1.0f;
}

// Cut bounds are stored in the units of the raw value or gradient, but handed over relative to
// their window, so they must be set again when either the cut or the window changes.
void VolumeShaderInterface::setWindowProperties(Material& material, const VolumeComponent& volume) {
    const float valueMin = volume.valueRangeMin(), valueMax = volume.valueRangeMax();
    const float gradientMin = volume.gradientRangeMin(), gradientMax = volume.gradientRangeMax();
    material.SetFloat("valueRangeMin", valueMin);
    material.SetFloat("valueRangeMax", valueMax);
    // With a window of 0.2 to 0.6, a cut at 0.3 becomes 0.25. The fraction is not clamped: a cut
    // at 0.1 becomes -0.25, below the window.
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

void VolumeShaderInterface::setDataGroup(Material& material, const VolumeComponent& volume) {
    // Settled apart from the branches below, because the gradient cut goes with scalar data
    // whether or not a transfer function is set.
    setKeyword(material, K::GRADIENT_CUT,
               volume.dataType() != VolumeDataType::RGBAData && gradientCutActive(volume));
    // RGBA data comes first: a transfer function that is still set on the volume is ignored then.
    if (volume.dataType() == VolumeDataType::RGBAData) {
        material.EnableKeyword(K::RGBA_DATA);
        material.DisableKeyword(K::TF_DATA);
        material.DisableKeyword(K::TF_DATA_2D);
    } else if (volume.tfData() && volume.tfDataBlendMode() != VolumeBlendMode::Disabled) {
        material.SetTexture("tfData2D", volume.tfData());
        material.SetFloat("tfDataBlendMode", asFloat(volume.tfDataBlendMode()));
        // The 1D and 2D variants read the same texture property, so exactly one of the two
        // keywords may be on.
        setKeyword(material, K::TF_DATA_2D, volume.tf2D());
        setKeyword(material, K::TF_DATA, !volume.tf2D());
        material.DisableKeyword(K::RGBA_DATA);
    } else {
        material.DisableKeyword(K::RGBA_DATA);
        material.DisableKeyword(K::TF_DATA);
        material.DisableKeyword(K::TF_DATA_2D);
    }
}

bool VolumeShaderInterface::setOverlayGroup(Material& material, const VolumeComponent& volume) {
    const bool active = volume.overlay() && volume.overlayBlendMode() != VolumeBlendMode::Disabled;
    if (!active) {
        material.DisableKeyword(K::RGBA_OVERLAY);
        material.DisableKeyword(K::TF_OVERLAY);
        return false;
    }
    // Run only in the branches that switch a keyword on; otherwise the material keeps its earlier
    // overlay properties.
    auto setCommon = [&] {
        material.SetTexture("overlay3D", volume.overlay());
        material.SetColor("overlayChannelWeight", volume.overlayChannelWeight());
        material.SetFloat("overlayBlendMode", asFloat(volume.overlayBlendMode()));
    };
    if (volume.overlayType() == VolumeDataType::RGBAData) {
        setCommon();
        material.EnableKeyword(K::RGBA_OVERLAY);
        material.DisableKeyword(K::TF_OVERLAY);
    } else if (volume.tfOverlay() && volume.tfOverlayBlendMode() != VolumeBlendMode::Disabled) {
        setCommon();
        material.SetTexture("tfOverlay2D", volume.tfOverlay());
        material.SetFloat("tfOverlayBlendMode", asFloat(volume.tfOverlayBlendMode()));
        material.EnableKeyword(K::TF_OVERLAY);
        material.DisableKeyword(K::RGBA_OVERLAY);
    } else {
        // A scalar overlay without a usable transfer function: neither keyword is on, yet the
        // result below is still true.
        material.DisableKeyword(K::RGBA_OVERLAY);
        material.DisableKeyword(K::TF_OVERLAY);
    }
    return true;
}

// Steepens towards the pole at 1.1, where the divisor reaches zero, so `contrast` must stay below
// that: 0.5 gives 2.75, -0.5 about 0.34.
float VolumeShaderInterface::contrastFactor(float contrast) {
    return (contrast + 1.0f) * 1.1f / (1.1f - contrast);
}

// The constant turns degrees into radians and the half takes the angle from the axis to the edge:
// 90 degrees give 1, 60 give about 1.73.
float VolumeShaderInterface::focalLength(float fieldOfViewDegrees) {
    return 1.0f / std::tan(fieldOfViewDegrees * 0.017453292f * 0.5f);
}

int VolumeShaderInterface::scaledSide(int side, float resolution) {
    // A resolution below 1 (or not a number) must not ask the pool for an empty or oversized target.
    const float scaled = static_cast<float>(side) / resolution;
    // Written as a negation so that a NaN, which fails every comparison, ends here too and never
    // reaches the cast to int.
    if (!(scaled >= 1.0f))
        return 1;
    // For a side of 1000, a resolution of 3 gives 333, while 0.5 would give 2000 and is held at
    // 1000.
    return scaled > static_cast<float>(side) ? side : static_cast<int>(scaled);
}

}  // namespace Tavrisk
