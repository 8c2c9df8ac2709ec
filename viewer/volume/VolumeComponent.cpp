/*
 * Does the work behind the volume's parameters: it derives the object's proportions and the data
 * types from the textures, and turns a loaded volume into the shown one. Setters for the data, the
 * overlay and the voxel size hand their recomputation to the stored property, so derived values
 * follow a real change. The active flag and its event are one shared state for all instances,
 * created on first use. OnCreate records the windows that a later reset restores, and OnStart
 * clears the flag before it may activate.
 */
#include "viewer/volume/VolumeComponent.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StaticState.h"
#include "engine/core/Transform.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/Texture2D.h"
#include "engine/graphics/Texture3D.h"
#include "engine/math/Mathf.h"
#include "viewer/volume/VolumeFileLoader.h"
#include "viewer/volume/VolumePlaceholderShader.h"

namespace Tavrisk {

namespace {

// ---- Process-wide state ----

struct Shared {
    // One flag, not a count: it does not tell which component was activated.
    bool active = false;
    Engine::EventSlot<BoolEvent> activeChanged;
};

Shared& TheShared() {
    // The initialiser runs once, so the reset step is registered once. The callback calls
    // TheShared() itself, which is valid only after this initialisation has ended; running it
    // during registration would re-enter the unfinished static.
    static Shared shared = [] {
        Engine::StaticState::Register([] {
            Shared& s = TheShared();
            s.active = false;
            s.activeChanged.Reset();
        });
        return Shared{};
    }();
    return shared;
}

// The data type a texture's format gives; none for a format outside the table.
std::optional<VolumeDataType> DataTypeOf(const Engine::Texture3D& texture) {
    // One-channel formats count as scalar, colour formats as RGBA. There is no default branch, so
    // a format not listed ends at the same empty result as None.
    switch (texture.format()) {
        case Engine::TextureFormat::Alpha8:
        case Engine::TextureFormat::RHalf:
        case Engine::TextureFormat::RFloat:
            return VolumeDataType::ScalarData;
        case Engine::TextureFormat::RGB24:
        case Engine::TextureFormat::RGBA32:
        case Engine::TextureFormat::ARGB32:
        case Engine::TextureFormat::RGBAHalf:
        case Engine::TextureFormat::RGBAFloat:
            return VolumeDataType::RGBAData;
        case Engine::TextureFormat::None:
            break;
    }
    return std::nullopt;
}

}  // namespace

// ---- Construction, static members ----

VolumeComponent::VolumeComponent() {
    TheShared();  // the class's static members exist from its first use on
}

VolumeComponent::~VolumeComponent() = default;

bool VolumeComponent::active() {
    return TheShared().active;
}

BoolEvent& VolumeComponent::activeChanged() {
    // Fetch the event anew for each use: after SetActiveChanged the slot holds another event
    // object, which a reference kept from earlier does not reach.
    return TheShared().activeChanged.get();
}

void VolumeComponent::SetActiveChanged(std::shared_ptr<BoolEvent> event) {
    TheShared().activeChanged.Replace(std::move(event));
}

// ---- Steps ----

void VolumeComponent::CacheObject() {
    object_ = sceneObject().GetHandle();
    transform_ = Engine::Handle<Engine::Transform>(&transform());
}

void VolumeComponent::OnCreate() {
    CacheObject();
    // Until this has run the defaults are 0 and 1, so resetting the windows earlier would give the
    // full range instead of the scene's values.
    defaultValRngMin_ = valueRangeMin();
    defaultValRngMax_ = valueRangeMax();
    defaultCutValMin_ = cutValueRangeMin();
    defaultCutValMax_ = cutValueRangeMax();
}

void VolumeComponent::OnStart() {
    // The resting look comes from the loader beside it; without a loader the renderer keeps what it has.
    Engine::Handle<Engine::MeshRenderer> renderer = sceneObject().GetComponent<Engine::MeshRenderer>();
    Engine::Handle<VolumeFileLoader> loader = sceneObject().GetComponent<VolumeFileLoader>();
    if (renderer && loader)
        renderer->SetMaterial(loader->DefaultMaterial);
    // Must come before the activation below, which sets the flag again; in the other order a
    // startup activation would be lost.
    TheShared().active = false;
    // Testing the data here keeps an empty volume from writing the failure line that activate()
    // logs.
    if (activateOnStartup_ && data())
        activate();
}

// ---- Operations ----

bool VolumeComponent::activate() {
    if (!data()) {
        Engine::Log::Write("Activation of " + name() + " failed. Volume data is null.");
        return false;
    }
    // Scale and material are settled before the event, so listeners find the volume ready. A
    // missing renderer does not stop the activation.
    adjustScale();
    if (Engine::Handle<Engine::MeshRenderer> renderer = sceneObject().GetComponent<Engine::MeshRenderer>())
        renderer->SetMaterial(
            std::make_shared<Engine::Material>(VolumePlaceholderShader::EnsureRegistered()));
    // Set before raising, so that a listener asking active() already gets true.
    TheShared().active = true;
    TheShared().activeChanged.Raise(true);
    return true;
}

void VolumeComponent::adjustScale() {
    const Texture3DPtr& data = data_.get();
    if (!data) {
        dataDimensions_ = Engine::Vector3(0.0f, 0.0f, 0.0f);
        maxSlices_ = 0.0f;
        return;
    }
    if (!transform_ || !object_)
        CacheObject();
    const float nx = static_cast<float>(data->width());
    const float ny = static_cast<float>(data->height());
    const float nz = static_cast<float>(data->depth());
    dataDimensions_ = Engine::Vector3(nx, ny, nz);
    maxSlices_ = std::max({nx, ny, nz});

    Engine::Transform& t = *transform_;
    // The x scale is the reference and is never changed, so repeated calls do not drift. Example:
    // 512 x 512 x 200 voxels of size 0.5, 0.5, 1.5 with s = 1 give y = 1 and z = 3 x 0.390625 =
    // 1.171875, which is the extent ratio 300 / 256. Only ratios enter, so the unit of the voxel
    // size cancels out.
    const float s = t.localScale().x;
    const Engine::Vector3& v = voxelDimensions();
    const Engine::Vector3 scale(s, s * (v.y / v.x) * (ny / nx), s * (v.z / v.x) * (nz / nx));
    // A zero or broken voxel size would make the object infinite or NaN-sized: keep the old scale instead.
    if (std::isfinite(scale.y) && std::isfinite(scale.z))
        t.SetLocalScale(scale);
}

void VolumeComponent::determineDataType() {
    if (!data()) {
        // Without a texture the type returns to scalar rather than keeping that of the previous
        // texture.
        dataType_.SetQuietly(VolumeDataType::ScalarData);
        return;
    }
    if (std::optional<VolumeDataType> type = DataTypeOf(*data()))
        dataType_.SetQuietly(*type);
}

void VolumeComponent::determineOverlayType() {
    if (!overlay()) {
        overlayType_.SetQuietly(VolumeDataType::ScalarData);
        return;
    }
    if (std::optional<VolumeDataType> type = DataTypeOf(*overlay()))
        overlayType_.SetQuietly(*type);
}

void VolumeComponent::resetColAdjustments() {
    // Each setter applies its own change rule: a value already at its default raises nothing, and
    // a listener to the brightness event still sees the old contrast and opacity.
    SetBrightness(defaultBrightness_);
    SetContrast(defaultContrast_);
    SetOpacity(defaultOpacity_);
}

void VolumeComponent::resetWindowAdjustments() {
    // Covers the value window and its cut only; the gradient windows keep their current values.
    SetValueRangeMin(defaultValRngMin_);
    SetValueRangeMax(defaultValRngMax_);
    SetCutValueRangeMin(defaultCutValMin_);
    SetCutValueRangeMax(defaultCutValMax_);
}

// ---- Setters with more than the rule ----

void VolumeComponent::SetMaxSamplesAsFloat(float value) {
    // Truncation toward zero; a value that no int holds would make the cast undefined, so it saturates.
    std::int32_t count = 0;
    // NaN fails both range tests and would reach the cast, so it is caught first. The limit
    // 2147483648 is exact as a float, while the largest int is not. Examples: 64.9 gives 64, -3.7
    // gives -3.
    if (std::isnan(value))
        count = 0;
    else if (value >= 2147483648.0f)
        count = std::numeric_limits<std::int32_t>::max();
    else if (value <= -2147483648.0f)
        count = std::numeric_limits<std::int32_t>::min();
    else
        count = static_cast<std::int32_t>(value);
    SetMaxSamples(count);
}

void VolumeComponent::SetData(Texture3DPtr value) {
    // The callback reads data() again, so it depends on the property storing the new texture
    // before running it.
    data_.Set(std::move(value), [this] {
        adjustScale();
        determineDataType();
    });
}

void VolumeComponent::SetVoxelDimensions(const Engine::Vector3& value) {
    // Data and voxel size may be set in either order: the scale is computed anew each time from
    // the unchanged x scale, and without data the transform is left alone.
    voxelDimensions_.Set(value, [this] { adjustScale(); });
}

void VolumeComponent::SetOverlay(Texture3DPtr value) {
    overlay_.Set(std::move(value), [this] { determineOverlayType(); });
}

void VolumeComponent::SetDefaultContrast(float value) {
    // NaN fails both comparisons and is ignored like any value outside the range.
    if (value >= -1.0f && value < 1.0f)
        defaultContrast_ = value;
}
void VolumeComponent::SetDefaultBrightness(float value) {
    if (value >= -1.0f && value < 1.0f)
        defaultBrightness_ = value;
}
void VolumeComponent::SetDefaultOpacity(float value) {
    // Here the upper end is included, because 1 is the initial default and must remain settable.
    if (value >= 0.0f && value <= 1.0f)
        defaultOpacity_ = value;
}

}  // namespace Tavrisk
