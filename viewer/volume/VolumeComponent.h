// VolumeComponent: the parameter block of the one rendered volume: its 3D texture and voxel size, the value
// and gradient windows, the transfer functions, the colour adjustments, the overlay, the lighting and the
// culling switches. It sits on the volume's scene object, beside a MeshRenderer, a MeshFilter and the
// VolumeFileLoader; the loader feeds and activates it, the renderers read it every frame, panels and tools
// write it.
//
// Change rules. Each parameter with a change event is an Engine::ObservedProperty (one declaration line): its
// setter stores the new value first and then raises the event, and only when the value really changed:
//   relative   floats: unchanged when |new - old| < max(1e-6 x max(|old|, |new|), 8 x the smallest
//              positive float)
//   distance   colours and 3-vectors: unchanged when the sum of squared component differences is below
//              9.99999944e-11
//   exact      integers, enumerations, booleans, and `resolution` (a float compared exactly)
//   identity   textures: unchanged when it is the same texture object
// Setters never clamp (a value outside a control's range is stored as given), except the guarded colour
// defaults. Textures are shared with whoever made them; the component destroys none.
//
// `active()` / `activeChanged()` are process-wide: false until a volume is activated; the start step of any
// VolumeComponent sets the flag back to false without an event. The test reset of the static state restores
// both (and removes every listener).
//
// Every event is held by the component and never absent: setting an event replaces it (null is ignored).
// Main thread only; events are raised synchronously inside the setter, after the value is stored.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/ObservedProperty.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "foundation/Events.h"
#include "viewer/data/DICOM.h"
#include "viewer/data/VolumeBlendMode.h"
#include "viewer/data/VolumeDataType.h"
#include "viewer/data/VolumeGradientFetches.h"

namespace Engine {
class SceneObject;
class Texture2D;
class Texture3D;
class Transform;
}  // namespace Engine

namespace Tavrisk {

class VolumeComponent : public Engine::Component {
public:
    using Texture2DPtr = std::shared_ptr<Engine::Texture2D>;
    using Texture3DPtr = std::shared_ptr<Engine::Texture3D>;

    VolumeComponent();
    ~VolumeComponent() override;

    // ---- Whether a volume is shown (process-wide) ----

    static bool active();
    // Raised by activate() with true, at every successful activation.
    static BoolEvent& activeChanged();
    static void SetActiveChanged(std::shared_ptr<BoolEvent> event);

    // ---- Operations ----

    // Shows the volume: rescales the object, gives its renderer a fresh material of the placeholder shader,
    // sets `active` and raises `activeChanged` (also when already active). Without data: a log line and
    // false, nothing changed.
    bool activate();
    // Sets dataDimensions and maxSlices from the data texture and the object's y and z scale from its x scale
    // so that its proportions are the volume's physical extent. Without data: zero dimensions, transform left
    // alone.
    void adjustScale();
    // dataType (overlayType) from the data (overlay) texture's format, without an event; a format outside
    // the known ones leaves it as it was.
    void determineDataType();
    void determineOverlayType();
    // brightness, contrast, opacity := their defaults, in this order, through the setters.
    void resetColAdjustments();
    // The value and cut windows := what they were when the component was created, through the setters.
    void resetWindowAdjustments();

    // ---- The object it sits on ----
    // Cached at creation; adjustScale fetches them again when missing.

    Engine::Handle<Engine::SceneObject> volumeObject() const { return object_; }
    Engine::Handle<Engine::Transform> volumeTransform() const { return transform_; }

    // ---- Sampling ----

    bool activateOnStartup() const { return activateOnStartup_; }
    void SetActivateOnStartup(bool value) { activateOnStartup_ = value; }  // no event

    TAVRISK_OBSERVED_PROPERTY(float, resolution, Resolution, FloatEvent, Exact, 1.0f)  // 1 to 4; exact rule
    // Its event carries the new count as a float.
    TAVRISK_OBSERVED_PROPERTY(std::int32_t, maxSamples, MaxSamples, FloatEvent, Exact, 64)
    // The same count as a float; the setter truncates toward zero (NaN gives 0, values beyond the int range
    // saturate), then applies the exact rule. Raises maxSamplesChanged.
    float maxSamplesAsFloat() const { return static_cast<float>(maxSamples()); }
    void SetMaxSamplesAsFloat(float value);
    TAVRISK_OBSERVED_PROPERTY(Texture2DPtr, rayOffset, RayOffset, EmptyEvent, Identity)

    // ---- The data ----

    // Setting a different texture stores it, runs adjustScale() and determineDataType(), then raises.
    const Texture3DPtr& data() const { return data_.get(); }
    void SetData(Texture3DPtr value);
    EmptyEvent& dataChanged() const { return data_.changed(); }
    void SetDataChanged(std::shared_ptr<EmptyEvent> event) { data_.ReplaceEvent(std::move(event)); }

    // (width, height, depth) of the data and the largest of them, as adjustScale() last set them.
    const Engine::Vector3& dataDimensions() const { return dataDimensions_; }
    float maxSlices() const { return maxSlices_; }

    // Stored, read by nothing.
    const std::optional<DICOM::DcmInfo>& DicomTags() const { return dicomTags_; }
    void SetDicomTags(std::optional<DICOM::DcmInfo> value) { dicomTags_ = std::move(value); }

    // Its event carries the new value's number.
    TAVRISK_OBSERVED_PROPERTY(VolumeDataType, dataType, DataType, IntEvent, Exact, VolumeDataType::ScalarData)

    // Setting a different size stores it, runs adjustScale(), then raises.
    const Engine::Vector3& voxelDimensions() const { return voxelDimensions_.get(); }
    void SetVoxelDimensions(const Engine::Vector3& value);
    Vector3Event& voxelDimensionsChanged() const { return voxelDimensions_.changed(); }
    void SetVoxelDimensionsChanged(std::shared_ptr<Vector3Event> event) {
        voxelDimensions_.ReplaceEvent(std::move(event));
    }

    TAVRISK_OBSERVED_PROPERTY(Engine::Color, dataChannelWeight, DataChannelWeight, ColorEvent, Distance,
                              Engine::Color(1.0f, 1.0f, 1.0f, 1.0f))

    // ---- Value window and cut (0 to 1) ----

    TAVRISK_OBSERVED_PROPERTY(float, valueRangeMin, ValueRangeMin, FloatEvent, Relative, 0.0f)
    TAVRISK_OBSERVED_PROPERTY(float, valueRangeMax, ValueRangeMax, FloatEvent, Relative, 1.0f)
    TAVRISK_OBSERVED_PROPERTY(float, cutValueRangeMin, CutValueRangeMin, FloatEvent, Relative, 0.0f)
    TAVRISK_OBSERVED_PROPERTY(float, cutValueRangeMax, CutValueRangeMax, FloatEvent, Relative, 1.0f)

    // The windows as they were when the component was created (the scene's values).
    float defaultValRngMin() const { return defaultValRngMin_; }
    float defaultValRngMax() const { return defaultValRngMax_; }
    float defaultCutValMin() const { return defaultCutValMin_; }
    float defaultCutValMax() const { return defaultCutValMax_; }

    // ---- Transfer function of the data ----

    TAVRISK_OBSERVED_PROPERTY(Texture2DPtr, tfData, TfData, EmptyEvent, Identity)
    TAVRISK_OBSERVED_PROPERTY(VolumeBlendMode, tfDataBlendMode, TfDataBlendMode, IntEvent, Exact,
                              VolumeBlendMode::Disabled)
    std::int32_t tfDataBlendModeAsInt() const { return static_cast<std::int32_t>(tfDataBlendMode()); }
    void SetTfDataBlendModeAsInt(std::int32_t value) {
        SetTfDataBlendMode(static_cast<VolumeBlendMode>(value));
    }
    TAVRISK_OBSERVED_PROPERTY(bool, tf2D, Tf2D, BoolEvent, Exact, false)

    // ---- Gradient window and cut (0 to 1) ----

    TAVRISK_OBSERVED_PROPERTY(float, gradientRangeMin, GradientRangeMin, FloatEvent, Relative, 0.0f)
    TAVRISK_OBSERVED_PROPERTY(float, gradientRangeMax, GradientRangeMax, FloatEvent, Relative, 1.0f)
    TAVRISK_OBSERVED_PROPERTY(float, cutGradientRangeMin, CutGradientRangeMin, FloatEvent, Relative, 0.0f)
    TAVRISK_OBSERVED_PROPERTY(float, cutGradientRangeMax, CutGradientRangeMax, FloatEvent, Relative, 1.0f)

    // ---- Overlay ----

    // Setting a different texture stores it, runs determineOverlayType(), then raises.
    const Texture3DPtr& overlay() const { return overlay_.get(); }
    void SetOverlay(Texture3DPtr value);
    EmptyEvent& overlayChanged() const { return overlay_.changed(); }
    void SetOverlayChanged(std::shared_ptr<EmptyEvent> event) { overlay_.ReplaceEvent(std::move(event)); }

    TAVRISK_OBSERVED_PROPERTY(VolumeDataType, overlayType, OverlayType, IntEvent, Exact,
                              VolumeDataType::ScalarData)
    TAVRISK_OBSERVED_PROPERTY(Engine::Color, overlayChannelWeight, OverlayChannelWeight, ColorEvent, Distance,
                              Engine::Color(1.0f, 1.0f, 1.0f, 1.0f))
    TAVRISK_OBSERVED_PROPERTY(VolumeBlendMode, overlayBlendMode, OverlayBlendMode, IntEvent, Exact,
                              VolumeBlendMode::Disabled)
    std::int32_t overlayBlendModeAsInt() const { return static_cast<std::int32_t>(overlayBlendMode()); }
    void SetOverlayBlendModeAsInt(std::int32_t value) {
        SetOverlayBlendMode(static_cast<VolumeBlendMode>(value));
    }
    TAVRISK_OBSERVED_PROPERTY(bool, overlayVoidsCulling, OverlayVoidsCulling, BoolEvent, Exact, false)
    TAVRISK_OBSERVED_PROPERTY(Texture2DPtr, tfOverlay, TfOverlay, EmptyEvent, Identity)
    TAVRISK_OBSERVED_PROPERTY(VolumeBlendMode, tfOverlayBlendMode, TfOverlayBlendMode, IntEvent, Exact,
                              VolumeBlendMode::Disabled)
    std::int32_t tfOverlayBlendModeAsInt() const { return static_cast<std::int32_t>(tfOverlayBlendMode()); }
    void SetTfOverlayBlendModeAsInt(std::int32_t value) {
        SetTfOverlayBlendMode(static_cast<VolumeBlendMode>(value));
    }

    // ---- Colour adjustments ----

    TAVRISK_OBSERVED_PROPERTY(float, contrast, Contrast, FloatEvent, Relative, 0.0f)      // -1 to 1
    TAVRISK_OBSERVED_PROPERTY(float, brightness, Brightness, FloatEvent, Relative, 0.0f)  // -1 to 1
    TAVRISK_OBSERVED_PROPERTY(float, opacity, Opacity, FloatEvent, Relative, 1.0f)        // 0 to 1

    // What resetColAdjustments() restores. No events. Contrast and brightness take only values in [-1, 1),
    // opacity only values in [0, 1]; anything else is ignored.
    float defaultContrast() const { return defaultContrast_; }
    void SetDefaultContrast(float value);
    float defaultBrightness() const { return defaultBrightness_; }
    void SetDefaultBrightness(float value);
    float defaultOpacity() const { return defaultOpacity_; }
    void SetDefaultOpacity(float value);

    // ---- Lighting ----

    TAVRISK_OBSERVED_PROPERTY(bool, enableLight, EnableLight, BoolEvent, Exact, false)
    TAVRISK_OBSERVED_PROPERTY(float, surfaceThr, SurfaceThr, FloatEvent, Relative, 0.0f)
    TAVRISK_OBSERVED_PROPERTY(float, surfaceAlpha, SurfaceAlpha, FloatEvent, Relative, 0.5f)
    TAVRISK_OBSERVED_PROPERTY(Engine::Color, ambientColor, AmbientColor, ColorEvent, Distance,
                              Engine::Color(0.1f, 0.1f, 0.1f, 1.0f))
    TAVRISK_OBSERVED_PROPERTY(Engine::Color, diffuseColor, DiffuseColor, ColorEvent, Distance,
                              Engine::Color(0.6f, 0.6f, 0.6f, 1.0f))
    TAVRISK_OBSERVED_PROPERTY(Engine::Color, specularColor, SpecularColor, ColorEvent, Distance,
                              Engine::Color(1.0f, 1.0f, 1.0f, 1.0f))
    TAVRISK_OBSERVED_PROPERTY(float, shininess, Shininess, FloatEvent, Relative, 4.0f)  // 4 to 100
    TAVRISK_OBSERVED_PROPERTY(std::int32_t, maxShadedSamples, MaxShadedSamples, IntEvent, Exact, 1)
    TAVRISK_OBSERVED_PROPERTY(VolumeGradientFetches, surfaceGradientFetches, SurfaceGradientFetches, IntEvent,
                              Exact, VolumeGradientFetches::_3)
    std::int32_t surfaceGradientFetchesAsInt() const {
        return static_cast<std::int32_t>(surfaceGradientFetches());
    }
    void SetSurfaceGradientFetchesAsInt(std::int32_t value) {
        SetSurfaceGradientFetches(static_cast<VolumeGradientFetches>(value));
    }
    TAVRISK_OBSERVED_PROPERTY(Texture2DPtr, tfLight, TfLight, EmptyEvent, Identity)

    // ---- Switches ----

    TAVRISK_OBSERVED_PROPERTY(bool, hideZeros, HideZeros, BoolEvent, Exact, true)
    TAVRISK_OBSERVED_PROPERTY(bool, invertCulling, InvertCulling, BoolEvent, Exact, false)

    // ---- Steps ----

    // Caches the object and transform, records the scene's windows as their defaults.
    void OnCreate() override;
    // Takes the loader's resting material, clears `active` without an event, and activates when
    // activateOnStartup is set and there is data.
    void OnStart() override;

private:
    // Fetches the object and transform when the cached handles are dead or empty.
    void CacheObject();

    Engine::Handle<Engine::SceneObject> object_;
    Engine::Handle<Engine::Transform> transform_;

    bool activateOnStartup_ = false;
    Engine::ObservedProperty<Texture3DPtr, EmptyEvent, Engine::ChangeRule::Identity> data_;
    Engine::Vector3 dataDimensions_{0.0f, 0.0f, 0.0f};
    float maxSlices_ = 0.0f;
    std::optional<DICOM::DcmInfo> dicomTags_;
    Engine::ObservedProperty<Engine::Vector3, Vector3Event, Engine::ChangeRule::Distance> voxelDimensions_{
        Engine::Vector3(1.0f, 1.0f, 1.0f)};
    float defaultValRngMin_ = 0.0f;
    float defaultValRngMax_ = 1.0f;
    float defaultCutValMin_ = 0.0f;
    float defaultCutValMax_ = 1.0f;
    Engine::ObservedProperty<Texture3DPtr, EmptyEvent, Engine::ChangeRule::Identity> overlay_;
    float defaultContrast_ = 0.0f;
    float defaultBrightness_ = 0.0f;
    float defaultOpacity_ = 1.0f;
};

}  // namespace Tavrisk
