/*
 * Holds the display settings of one volume and tells listeners when a setting changes. A setter
 * with an event passes its value through one of the change rules, which stores it only if it
 * differs, and then raises the event, so listeners find the new value already in place. New data
 * or a new voxel size also refits the object's scale before the event goes out. `activate` needs
 * data; it swaps the material and sets a flag that is shared by the whole process, not kept per
 * volume. `OnCreate` has to run before `resetWindowAdjustments`, because it records the values
 * that method restores.
 */
#include "viewer/VolumeComponent.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/graphics/Material.h"
#include "engine/math/Mathf.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StaticState.h"
#include "engine/graphics/Texture2D.h"
#include "engine/graphics/Texture3D.h"
#include "engine/core/Transform.h"
#include "viewer/VolumeFileLoader.h"
#include "viewer/shaders/VolumePlaceholderShader.h"

namespace Tavrisk {

namespace {

// ---- Process-wide state
// ------------------------------------------------------------------------------------

struct Shared {
    // One flag for all components: activating any volume sets it, and the start of any volume
    // clears it.
    bool active = false;
    std::shared_ptr<BoolEvent> activeChanged = std::make_shared<BoolEvent>();
};

// Built on first use and registered once for the static reset. `Register` must only store the
// callback: running it at once would enter `TheShared()` again while its own static is still being
// initialised, which is undefined.
Shared& TheShared() {
    static Shared shared = [] {
        Engine::StaticState::Register([] {
            Shared& s = TheShared();
            s.active = false;
            // Others may still share the old event, so its listeners are removed before a fresh
            // event takes its place; dropping the pointer alone would leave them attached.
            s.activeChanged->RemoveAllListeners();
            s.activeChanged = std::make_shared<BoolEvent>();
        });
        return Shared{};
    }();
    return shared;
}

// ---- Change rules: each stores the value and returns true when it counts as changed
// ----------------------

bool ChangeRelative(float& stored, float value) {
    // A value judged equal is not stored. Since the comparison is made with the last stored value
    // and not with the last one offered, a series of tiny steps still gets through once they add
    // up to a real difference.
    if (Engine::Mathf::Approximately(stored, value))
        return false;
    stored = value;
    return true;
}

// Used for integers, enumerations, flags and the resolution. A NaN never equals anything, so a NaN
// resolution counts as a change on each call.
template <class T>
bool ChangeExact(T& stored, T value) {
    if (stored == value)
        return false;
    stored = value;
    return true;
}

// Color and Vector3 compare by the squared-distance rule in their operator==.
template <class T>
bool ChangeDistance(T& stored, const T& value) {
    // A colour or vector close enough to count as equal is dropped, and the old components stay as
    // they were.
    if (stored == value)
        return false;
    stored = value;
    return true;
}

// Compares the pointers, not the texels. Editing a texture in place and setting it again raises
// nothing; a different texture with the same content does. Null is a normal value here and clears
// the slot.
template <class T>
bool ChangeIdentity(std::shared_ptr<T>& stored, std::shared_ptr<T> value) {
    if (stored == value)
        return false;
    stored = std::move(value);
    return true;
}

// Raises through a copy of the holder, so that a listener that replaces the event does not end the raise's
// event under it.
template <class E, class... A>
void Raise(const std::shared_ptr<E>& slot, const A&... args) {
    // The slot is dereferenced without a check; this holds because the constructor fills the slots
    // and `Replace` refuses null.
    std::shared_ptr<E> held = slot;
    held->Invoke(args...);
}

// A null event is ignored and the present one stays. Listeners of the old event are not moved to
// the new one, so they hear nothing more from this slot unless they are added again.
template <class E>
void Replace(std::shared_ptr<E>& slot, std::shared_ptr<E> event) {
    if (event)
        slot = std::move(event);
}

// The events for enumerations carry plain integers, so listeners receive the enumerator's numeric
// value.
template <class E>
std::int32_t Number(E value) {
    return static_cast<std::int32_t>(value);
}

// The data type a texture's format gives; none for a format outside the table.
std::optional<VolumeDataType> DataTypeOf(const Engine::Texture3D& texture) {
    // Formats with one channel count as scalar data, those with three or four as colour: `RFloat`
    // gives `ScalarData`, and `RGB24` gives `RGBAData` although it has no alpha. `None` gives no
    // type, which the callers take as a reason to keep the type they have.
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

// ---- Construction, static members
// --------------------------------------------------------------------------

VolumeComponent::VolumeComponent()
    : resolutionChanged_(std::make_shared<FloatEvent>()),
      maxSamplesChanged_(std::make_shared<FloatEvent>()),
      rayOffsetChanged_(std::make_shared<EmptyEvent>()),
      dataChanged_(std::make_shared<EmptyEvent>()),
      dataTypeChanged_(std::make_shared<IntEvent>()),
      voxelDimensionsChanged_(std::make_shared<Vector3Event>()),
      dataChannelWeightChanged_(std::make_shared<ColorEvent>()),
      valueRangeMinChanged_(std::make_shared<FloatEvent>()),
      valueRangeMaxChanged_(std::make_shared<FloatEvent>()),
      cutValueRangeMinChanged_(std::make_shared<FloatEvent>()),
      cutValueRangeMaxChanged_(std::make_shared<FloatEvent>()),
      tfDataChanged_(std::make_shared<EmptyEvent>()),
      tfDataBlendModeChanged_(std::make_shared<IntEvent>()),
      tf2DChanged_(std::make_shared<BoolEvent>()),
      gradientRangeMinChanged_(std::make_shared<FloatEvent>()),
      gradientRangeMaxChanged_(std::make_shared<FloatEvent>()),
      cutGradientRangeMinChanged_(std::make_shared<FloatEvent>()),
      cutGradientRangeMaxChanged_(std::make_shared<FloatEvent>()),
      overlayChanged_(std::make_shared<EmptyEvent>()),
      overlayTypeChanged_(std::make_shared<IntEvent>()),
      overlayChannelWeightChanged_(std::make_shared<ColorEvent>()),
      overlayBlendModeChanged_(std::make_shared<IntEvent>()),
      overlayVoidsCullingChanged_(std::make_shared<BoolEvent>()),
      tfOverlayChanged_(std::make_shared<EmptyEvent>()),
      tfOverlayBlendModeChanged_(std::make_shared<IntEvent>()),
      contrastChanged_(std::make_shared<FloatEvent>()),
      brightnessChanged_(std::make_shared<FloatEvent>()),
      opacityChanged_(std::make_shared<FloatEvent>()),
      enableLightChanged_(std::make_shared<BoolEvent>()),
      surfaceThrChanged_(std::make_shared<FloatEvent>()),
      surfaceAlphaChanged_(std::make_shared<FloatEvent>()),
      ambientColorChanged_(std::make_shared<ColorEvent>()),
      diffuseColorChanged_(std::make_shared<ColorEvent>()),
      specularColorChanged_(std::make_shared<ColorEvent>()),
      shininessChanged_(std::make_shared<FloatEvent>()),
      maxShadedSamplesChanged_(std::make_shared<IntEvent>()),
      surfaceGradientFetchesChanged_(std::make_shared<IntEvent>()),
      tfLightChanged_(std::make_shared<EmptyEvent>()),
      hideZerosChanged_(std::make_shared<BoolEvent>()),
      invertCullingChanged_(std::make_shared<BoolEvent>()) {
    TheShared();  // the class's static members exist from its first use on
}

VolumeComponent::~VolumeComponent() = default;

bool VolumeComponent::active() {
    return TheShared().active;
}

// The reference belongs to the event now in the slot. `SetActiveChanged` or the static reset can
// put another one there, so fetch it again for each use instead of keeping it.
BoolEvent& VolumeComponent::activeChanged() {
    return *TheShared().activeChanged;
}

// Replaces the event for all components at once, since the slot is process-wide.
void VolumeComponent::SetActiveChanged(std::shared_ptr<BoolEvent> event) {
    Replace(TheShared().activeChanged, std::move(event));
}

// ---- Steps
// -------------------------------------------------------------------------------------------------

void VolumeComponent::CacheObject() {
    object_ = sceneObject().GetHandle();
    transform_ = Engine::Handle<Engine::Transform>(&transform());
}

// Whatever window and cut are set at this moment become the values `resetWindowAdjustments`
// returns to. Later calls of the range setters do not alter these defaults.
void VolumeComponent::OnCreate() {
    CacheObject();
    defaultValRngMin_ = valueRangeMin_;
    defaultValRngMax_ = valueRangeMax_;
    defaultCutValMin_ = cutValueRangeMin_;
    defaultCutValMax_ = cutValueRangeMax_;
}

void VolumeComponent::OnStart() {
    // The resting look comes from the loader beside it; without a loader the renderer keeps what it has.
    Engine::Handle<Engine::MeshRenderer> renderer = sceneObject().GetComponent<Engine::MeshRenderer>();
    Engine::Handle<VolumeFileLoader> loader = sceneObject().GetComponent<VolumeFileLoader>();
    if (renderer && loader)
        renderer->SetMaterial(loader->DefaultMaterial);
    // Cleared without raising `activeChanged`, so listeners are not told of this step.
    TheShared().active = false;
    // Must come after the material is set above: `activate` puts the placeholder material on the
    // renderer, and the resting one would otherwise cover it.
    if (activateOnStartup_ && data_)
        activate();
}

// ---- Operations
// --------------------------------------------------------------------------------------------

bool VolumeComponent::activate() {
    // A failed activation returns before anything is altered: scale, material, flag and event stay
    // as they were.
    if (!data_) {
        Engine::Log::Write("Activation of " + name() + " failed. Volume data is null.");
        return false;
    }
    adjustScale();
    // A missing renderer does not stop the activation; only the material change is skipped.
    if (Engine::Handle<Engine::MeshRenderer> renderer = sceneObject().GetComponent<Engine::MeshRenderer>())
        renderer->SetMaterial(
            std::make_shared<Engine::Material>(VolumePlaceholderShader::EnsureRegistered()));
    // Set before the raise, so a listener that asks `active()` sees true. There is no check for an
    // earlier activation: calling again makes a new material and raises the event again.
    TheShared().active = true;
    Raise(TheShared().activeChanged, true);
    return true;
}

// Refits the object so that its sides have the proportions of the scanned body. The x scale is
// taken as the chosen size and is left alone; y and z are derived from it, so repeated calls do
// not add up. The result depends only on the present data, voxel size and x scale, which is why
// data and voxel size may be set in either order.
void VolumeComponent::adjustScale() {
    if (!data_) {
        // Without data the counts go to zero, but the transform keeps its last scale.
        dataDimensions_ = Engine::Vector3(0.0f, 0.0f, 0.0f);
        maxSlices_ = 0.0f;
        return;
    }
    // A setter can bring control here before `OnCreate` has run, so the handles are fetched on
    // demand.
    if (!transform_ || !object_)
        CacheObject();
    const float nx = static_cast<float>(data_->width());
    const float ny = static_cast<float>(data_->height());
    const float nz = static_cast<float>(data_->depth());
    dataDimensions_ = Engine::Vector3(nx, ny, nz);
    // The largest of the three counts, whichever axis it lies on: 512 for a volume of 512 x 512 x
    // 100.
    maxSlices_ = std::max({nx, ny, nz});

    Engine::Transform& t = *transform_;
    const float s = t.localScale().x;
    const Engine::Vector3& v = voxelDimensions_;
    // Each factor is a ratio of physical lengths, voxel size times count, relative to x. With 512
    // x 512 x 100 voxels of 0.5 x 0.5 x 2 and s = 1, y is 1 * 1 = 1 and z is 4 * (100 / 512) =
    // 0.78125, the same as 200 / 256.
    const Engine::Vector3 scale(s, s * (v.y / v.x) * (ny / nx), s * (v.z / v.x) * (nz / nx));
    // A zero or broken voxel size would make the object infinite or NaN-sized: keep the old scale instead.
    if (std::isfinite(scale.y) && std::isfinite(scale.z))
        t.SetLocalScale(scale);
}

// Writes the field directly, so `dataTypeChanged` is not raised; listeners that need the type
// after new data have to read it when `dataChanged` arrives. A format without a type leaves the
// previous one standing.
void VolumeComponent::determineDataType() {
    if (!data_) {
        dataType_ = VolumeDataType::ScalarData;
        return;
    }
    if (std::optional<VolumeDataType> type = DataTypeOf(*data_))
        dataType_ = *type;
}

// Follows the same rules as `determineDataType`: no type event, scalar when there is no overlay,
// and the earlier type for an unlisted format.
void VolumeComponent::determineOverlayType() {
    if (!overlay_) {
        overlayType_ = VolumeDataType::ScalarData;
        return;
    }
    if (std::optional<VolumeDataType> type = DataTypeOf(*overlay_))
        overlayType_ = *type;
}

// Goes through the setters, so listeners hear only of the values that really move.
void VolumeComponent::resetColAdjustments() {
    SetBrightness(defaultBrightness_);
    SetContrast(defaultContrast_);
    SetOpacity(defaultOpacity_);
}

// Restores the values recorded by `OnCreate` one after another. Up to four events result, and a
// listener of an early one still sees later bounds at their old values.
void VolumeComponent::resetWindowAdjustments() {
    SetValueRangeMin(defaultValRngMin_);
    SetValueRangeMax(defaultValRngMax_);
    SetCutValueRangeMin(defaultCutValMin_);
    SetCutValueRangeMax(defaultCutValMax_);
}

// ---- Sampling
// ----------------------------------------------------------------------------------------------

void VolumeComponent::SetResolution(float value) {
    // Compared exactly, unlike the other float settings, so even the smallest difference raises
    // the event.
    if (ChangeExact(resolution_, value))
        Raise(resolutionChanged_, value);
}
void VolumeComponent::SetResolutionChanged(std::shared_ptr<FloatEvent> event) {
    Replace(resolutionChanged_, std::move(event));
}

void VolumeComponent::SetMaxSamples(std::int32_t value) {
    // The event carries a float, which is exact for counts up to 16777216; 16777217 reaches
    // listeners as 16777216, while the field keeps the full integer.
    if (ChangeExact(maxSamples_, value))
        Raise(maxSamplesChanged_, static_cast<float>(value));
}
void VolumeComponent::SetMaxSamplesAsFloat(float value) {
    // Truncation toward zero; a value that no int holds would make the cast undefined, so it saturates.
    std::int32_t count = 0;
    // NaN has to be tested first: its comparisons are all false, so it would fall through to the
    // cast. The upper test uses 2147483648, because the largest int has no exact float. So 99.9
    // gives 99, -1.5 gives -1 and 3000000000 gives 2147483647.
    if (std::isnan(value))
        count = 0;
    else if (value >= 2147483648.0f)
        count = std::numeric_limits<std::int32_t>::max();
    else if (value <= -2147483648.0f)
        count = std::numeric_limits<std::int32_t>::min();
    else
        count = static_cast<std::int32_t>(value);
    // The change rule sees the truncated count, so going from 99.2 to 99.9 raises nothing.
    SetMaxSamples(count);
}
void VolumeComponent::SetMaxSamplesChanged(std::shared_ptr<FloatEvent> event) {
    Replace(maxSamplesChanged_, std::move(event));
}

void VolumeComponent::SetRayOffset(Texture2DPtr value) {
    // Setting null removes the texture and raises the event like any other change.
    if (ChangeIdentity(rayOffset_, std::move(value)))
        Raise(rayOffsetChanged_);
}
void VolumeComponent::SetRayOffsetChanged(std::shared_ptr<EmptyEvent> event) {
    Replace(rayOffsetChanged_, std::move(event));
}

// ---- The data
// ----------------------------------------------------------------------------------------------

void VolumeComponent::SetData(Texture3DPtr value) {
    if (!ChangeIdentity(data_, std::move(value)))
        return;
    // Scale and type are brought up to date before the event, so a listener finds dimensions,
    // scale and type that match the new texture. This also runs when the data is set to null.
    adjustScale();
    determineDataType();
    Raise(dataChanged_);
}
void VolumeComponent::SetDataChanged(std::shared_ptr<EmptyEvent> event) {
    Replace(dataChanged_, std::move(event));
}

void VolumeComponent::SetDataType(VolumeDataType value) {
    // A type set by hand lasts until the next change of data, when `determineDataType` derives it
    // again from the texture.
    if (ChangeExact(dataType_, value))
        Raise(dataTypeChanged_, Number(value));
}
void VolumeComponent::SetDataTypeChanged(std::shared_ptr<IntEvent> event) {
    Replace(dataTypeChanged_, std::move(event));
}

void VolumeComponent::SetVoxelDimensions(const Engine::Vector3& value) {
    if (!ChangeDistance(voxelDimensions_, value))
        return;
    // Refitted before the raise, so listeners already see the new scale. Without data this only
    // resets the dimensions to zero.
    adjustScale();
    Raise(voxelDimensionsChanged_, value);
}
void VolumeComponent::SetVoxelDimensionsChanged(std::shared_ptr<Vector3Event> event) {
    Replace(voxelDimensionsChanged_, std::move(event));
}

void VolumeComponent::SetDataChannelWeight(const Engine::Color& value) {
    if (ChangeDistance(dataChannelWeight_, value))
        Raise(dataChannelWeightChanged_, value);
}
void VolumeComponent::SetDataChannelWeightChanged(std::shared_ptr<ColorEvent> event) {
    Replace(dataChannelWeightChanged_, std::move(event));
}

// ---- Value window and cut
// ----------------------------------------------------------------------------------

void VolumeComponent::SetValueRangeMin(float value) {
    // The bounds are neither ordered nor clamped against each other. Moving a window from 0..1 to
    // 2..3 by setting the minimum first makes listeners run once with 2..1, so they must cope with
    // a reversed window.
    if (ChangeRelative(valueRangeMin_, value))
        Raise(valueRangeMinChanged_, value);
}
void VolumeComponent::SetValueRangeMinChanged(std::shared_ptr<FloatEvent> event) {
    Replace(valueRangeMinChanged_, std::move(event));
}

void VolumeComponent::SetValueRangeMax(float value) {
    if (ChangeRelative(valueRangeMax_, value))
        Raise(valueRangeMaxChanged_, value);
}
void VolumeComponent::SetValueRangeMaxChanged(std::shared_ptr<FloatEvent> event) {
    Replace(valueRangeMaxChanged_, std::move(event));
}

void VolumeComponent::SetCutValueRangeMin(float value) {
    // The cut is held apart from the value window: moving one does not move the other.
    if (ChangeRelative(cutValueRangeMin_, value))
        Raise(cutValueRangeMinChanged_, value);
}
void VolumeComponent::SetCutValueRangeMinChanged(std::shared_ptr<FloatEvent> event) {
    Replace(cutValueRangeMinChanged_, std::move(event));
}

void VolumeComponent::SetCutValueRangeMax(float value) {
    if (ChangeRelative(cutValueRangeMax_, value))
        Raise(cutValueRangeMaxChanged_, value);
}
void VolumeComponent::SetCutValueRangeMaxChanged(std::shared_ptr<FloatEvent> event) {
    Replace(cutValueRangeMaxChanged_, std::move(event));
}

// ---- Transfer function of the data
// -------------------------------------------------------------------------

void VolumeComponent::SetTfData(Texture2DPtr value) {
    // To show a transfer function that was edited in place, a different texture object is needed
    // here; the same pointer raises no event.
    if (ChangeIdentity(tfData_, std::move(value)))
        Raise(tfDataChanged_);
}
void VolumeComponent::SetTfDataChanged(std::shared_ptr<EmptyEvent> event) {
    Replace(tfDataChanged_, std::move(event));
}

void VolumeComponent::SetTfDataBlendMode(VolumeBlendMode value) {
    if (ChangeExact(tfDataBlendMode_, value))
        Raise(tfDataBlendModeChanged_, Number(value));
}
void VolumeComponent::SetTfDataBlendModeChanged(std::shared_ptr<IntEvent> event) {
    Replace(tfDataBlendModeChanged_, std::move(event));
}

void VolumeComponent::SetTf2D(bool value) {
    // Changes the flag alone; the texture in `tfData_` is not checked or replaced to match.
    if (ChangeExact(tf2D_, value))
        Raise(tf2DChanged_, value);
}
void VolumeComponent::SetTf2DChanged(std::shared_ptr<BoolEvent> event) {
    Replace(tf2DChanged_, std::move(event));
}

// ---- Gradient window and cut
// -------------------------------------------------------------------------------

void VolumeComponent::SetGradientRangeMin(float value) {
    // `OnCreate` records no defaults for the gradient window and cut, so `resetWindowAdjustments`
    // leaves these four values as they are.
    if (ChangeRelative(gradientRangeMin_, value))
        Raise(gradientRangeMinChanged_, value);
}
void VolumeComponent::SetGradientRangeMinChanged(std::shared_ptr<FloatEvent> event) {
    Replace(gradientRangeMinChanged_, std::move(event));
}

void VolumeComponent::SetGradientRangeMax(float value) {
    if (ChangeRelative(gradientRangeMax_, value))
        Raise(gradientRangeMaxChanged_, value);
}
void VolumeComponent::SetGradientRangeMaxChanged(std::shared_ptr<FloatEvent> event) {
    Replace(gradientRangeMaxChanged_, std::move(event));
}

void VolumeComponent::SetCutGradientRangeMin(float value) {
    if (ChangeRelative(cutGradientRangeMin_, value))
        Raise(cutGradientRangeMinChanged_, value);
}
void VolumeComponent::SetCutGradientRangeMinChanged(std::shared_ptr<FloatEvent> event) {
    Replace(cutGradientRangeMinChanged_, std::move(event));
}

void VolumeComponent::SetCutGradientRangeMax(float value) {
    if (ChangeRelative(cutGradientRangeMax_, value))
        Raise(cutGradientRangeMaxChanged_, value);
}
void VolumeComponent::SetCutGradientRangeMaxChanged(std::shared_ptr<FloatEvent> event) {
    Replace(cutGradientRangeMaxChanged_, std::move(event));
}

// ---- Overlay
// -----------------------------------------------------------------------------------------------

void VolumeComponent::SetOverlay(Texture3DPtr value) {
    if (!ChangeIdentity(overlay_, std::move(value)))
        return;
    // The type is derived before the raise, as for the data. The scale is not touched: the
    // object's size follows the data alone, whatever the overlay's dimensions.
    determineOverlayType();
    Raise(overlayChanged_);
}
void VolumeComponent::SetOverlayChanged(std::shared_ptr<EmptyEvent> event) {
    Replace(overlayChanged_, std::move(event));
}

void VolumeComponent::SetOverlayType(VolumeDataType value) {
    // Holds until another overlay is set, which derives the type anew from its format.
    if (ChangeExact(overlayType_, value))
        Raise(overlayTypeChanged_, Number(value));
}
void VolumeComponent::SetOverlayTypeChanged(std::shared_ptr<IntEvent> event) {
    Replace(overlayTypeChanged_, std::move(event));
}

void VolumeComponent::SetOverlayChannelWeight(const Engine::Color& value) {
    if (ChangeDistance(overlayChannelWeight_, value))
        Raise(overlayChannelWeightChanged_, value);
}
void VolumeComponent::SetOverlayChannelWeightChanged(std::shared_ptr<ColorEvent> event) {
    Replace(overlayChannelWeightChanged_, std::move(event));
}

void VolumeComponent::SetOverlayBlendMode(VolumeBlendMode value) {
    if (ChangeExact(overlayBlendMode_, value))
        Raise(overlayBlendModeChanged_, Number(value));
}
void VolumeComponent::SetOverlayBlendModeChanged(std::shared_ptr<IntEvent> event) {
    Replace(overlayBlendModeChanged_, std::move(event));
}

void VolumeComponent::SetOverlayVoidsCulling(bool value) {
    if (ChangeExact(overlayVoidsCulling_, value))
        Raise(overlayVoidsCullingChanged_, value);
}
void VolumeComponent::SetOverlayVoidsCullingChanged(std::shared_ptr<BoolEvent> event) {
    Replace(overlayVoidsCullingChanged_, std::move(event));
}

void VolumeComponent::SetTfOverlay(Texture2DPtr value) {
    // Independent of the overlay itself: replacing or clearing the overlay leaves this texture in
    // place.
    if (ChangeIdentity(tfOverlay_, std::move(value)))
        Raise(tfOverlayChanged_);
}
void VolumeComponent::SetTfOverlayChanged(std::shared_ptr<EmptyEvent> event) {
    Replace(tfOverlayChanged_, std::move(event));
}

void VolumeComponent::SetTfOverlayBlendMode(VolumeBlendMode value) {
    if (ChangeExact(tfOverlayBlendMode_, value))
        Raise(tfOverlayBlendModeChanged_, Number(value));
}
void VolumeComponent::SetTfOverlayBlendModeChanged(std::shared_ptr<IntEvent> event) {
    Replace(tfOverlayBlendModeChanged_, std::move(event));
}

// ---- Colour adjustments
// ------------------------------------------------------------------------------------

void VolumeComponent::SetContrast(float value) {
    // Takes any value; the range test applies to the default only, in `SetDefaultContrast`.
    if (ChangeRelative(contrast_, value))
        Raise(contrastChanged_, value);
}
void VolumeComponent::SetContrastChanged(std::shared_ptr<FloatEvent> event) {
    Replace(contrastChanged_, std::move(event));
}

void VolumeComponent::SetBrightness(float value) {
    if (ChangeRelative(brightness_, value))
        Raise(brightnessChanged_, value);
}
void VolumeComponent::SetBrightnessChanged(std::shared_ptr<FloatEvent> event) {
    Replace(brightnessChanged_, std::move(event));
}

void VolumeComponent::SetOpacity(float value) {
    if (ChangeRelative(opacity_, value))
        Raise(opacityChanged_, value);
}
void VolumeComponent::SetOpacityChanged(std::shared_ptr<FloatEvent> event) {
    Replace(opacityChanged_, std::move(event));
}

void VolumeComponent::SetDefaultContrast(float value) {
    // A value outside the range is dropped without notice and the old default stays; 1 itself is
    // outside, and NaN fails both comparisons. The present contrast does not change until
    // `resetColAdjustments` is called.
    if (value >= -1.0f && value < 1.0f)
        defaultContrast_ = value;
}
void VolumeComponent::SetDefaultBrightness(float value) {
    if (value >= -1.0f && value < 1.0f)
        defaultBrightness_ = value;
}
void VolumeComponent::SetDefaultOpacity(float value) {
    // Here both ends count, so a default of exactly 1 is accepted, unlike for contrast and
    // brightness.
    if (value >= 0.0f && value <= 1.0f)
        defaultOpacity_ = value;
}

// ---- Lighting
// ----------------------------------------------------------------------------------------------

void VolumeComponent::SetEnableLight(bool value) {
    // Switches the flag only; the other lighting settings keep their values and can be set while
    // the light is off.
    if (ChangeExact(enableLight_, value))
        Raise(enableLightChanged_, value);
}
void VolumeComponent::SetEnableLightChanged(std::shared_ptr<BoolEvent> event) {
    Replace(enableLightChanged_, std::move(event));
}

void VolumeComponent::SetSurfaceThr(float value) {
    if (ChangeRelative(surfaceThr_, value))
        Raise(surfaceThrChanged_, value);
}
void VolumeComponent::SetSurfaceThrChanged(std::shared_ptr<FloatEvent> event) {
    Replace(surfaceThrChanged_, std::move(event));
}

void VolumeComponent::SetSurfaceAlpha(float value) {
    if (ChangeRelative(surfaceAlpha_, value))
        Raise(surfaceAlphaChanged_, value);
}
void VolumeComponent::SetSurfaceAlphaChanged(std::shared_ptr<FloatEvent> event) {
    Replace(surfaceAlphaChanged_, std::move(event));
}

void VolumeComponent::SetAmbientColor(const Engine::Color& value) {
    if (ChangeDistance(ambientColor_, value))
        Raise(ambientColorChanged_, value);
}
void VolumeComponent::SetAmbientColorChanged(std::shared_ptr<ColorEvent> event) {
    Replace(ambientColorChanged_, std::move(event));
}

void VolumeComponent::SetDiffuseColor(const Engine::Color& value) {
    if (ChangeDistance(diffuseColor_, value))
        Raise(diffuseColorChanged_, value);
}
void VolumeComponent::SetDiffuseColorChanged(std::shared_ptr<ColorEvent> event) {
    Replace(diffuseColorChanged_, std::move(event));
}

void VolumeComponent::SetSpecularColor(const Engine::Color& value) {
    if (ChangeDistance(specularColor_, value))
        Raise(specularColorChanged_, value);
}
void VolumeComponent::SetSpecularColorChanged(std::shared_ptr<ColorEvent> event) {
    Replace(specularColorChanged_, std::move(event));
}

void VolumeComponent::SetShininess(float value) {
    if (ChangeRelative(shininess_, value))
        Raise(shininessChanged_, value);
}
void VolumeComponent::SetShininessChanged(std::shared_ptr<FloatEvent> event) {
    Replace(shininessChanged_, std::move(event));
}

void VolumeComponent::SetMaxShadedSamples(std::int32_t value) {
    // Sent as an integer, unlike `maxSamples`, whose event carries a float. The two limits are not
    // compared with each other.
    if (ChangeExact(maxShadedSamples_, value))
        Raise(maxShadedSamplesChanged_, value);
}
void VolumeComponent::SetMaxShadedSamplesChanged(std::shared_ptr<IntEvent> event) {
    Replace(maxShadedSamplesChanged_, std::move(event));
}

void VolumeComponent::SetSurfaceGradientFetches(VolumeGradientFetches value) {
    if (ChangeExact(surfaceGradientFetches_, value))
        Raise(surfaceGradientFetchesChanged_, Number(value));
}
void VolumeComponent::SetSurfaceGradientFetchesChanged(std::shared_ptr<IntEvent> event) {
    Replace(surfaceGradientFetchesChanged_, std::move(event));
}

void VolumeComponent::SetTfLight(Texture2DPtr value) {
    // Null is accepted and clears the texture; `enableLight_` stays as it is.
    if (ChangeIdentity(tfLight_, std::move(value)))
        Raise(tfLightChanged_);
}
void VolumeComponent::SetTfLightChanged(std::shared_ptr<EmptyEvent> event) {
    Replace(tfLightChanged_, std::move(event));
}

// ---- Switches
// ----------------------------------------------------------------------------------------------

void VolumeComponent::SetHideZeros(bool value) {
    if (ChangeExact(hideZeros_, value))
        Raise(hideZerosChanged_, value);
}
void VolumeComponent::SetHideZerosChanged(std::shared_ptr<BoolEvent> event) {
    Replace(hideZerosChanged_, std::move(event));
}

void VolumeComponent::SetInvertCulling(bool value) {
    // As with the other flags, setting the present value again is silent, so a listener may write
    // the same value back without starting an endless chain of events.
    if (ChangeExact(invertCulling_, value))
        Raise(invertCullingChanged_, value);
}
void VolumeComponent::SetInvertCullingChanged(std::shared_ptr<BoolEvent> event) {
    Replace(invertCullingChanged_, std::move(event));
}

}  // namespace Tavrisk
