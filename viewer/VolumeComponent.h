// VolumeComponent: the parameter block of the one rendered volume: its 3D texture and voxel size, the value
// and gradient windows, the transfer functions, the colour adjustments, the overlay, the lighting and the
// culling switches. It sits on the volume's scene object, beside a MeshRenderer, a MeshFilter and the
// VolumeFileLoader; the loader feeds and activates it, the renderers read it every frame, panels and tools
// write it.
//
// Change rules. A setter that has a change event stores the new value first and then raises the event, and
// only when the value really changed:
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

#include "engine/math/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector3.h"
#include "foundation/Events.h"
#include "viewer/DICOM.h"
#include "viewer/VolumeBlendMode.h"
#include "viewer/VolumeDataType.h"
#include "viewer/VolumeGradientFetches.h"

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

    // ---- Whether a volume is shown (process-wide)
    // ------------------------------------------------------------

    static bool active();
    // Raised by activate() with true, at every successful activation.
    static BoolEvent& activeChanged();
    static void SetActiveChanged(std::shared_ptr<BoolEvent> event);

    // ---- Operations
    // ------------------------------------------------------------------------------------------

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

    // ---- The object it sits on (cached at creation; adjustScale fetches them again when missing)
    // --------

    Engine::Handle<Engine::SceneObject> volumeObject() const { return object_; }
    Engine::Handle<Engine::Transform> volumeTransform() const { return transform_; }

    // ---- Sampling
    // --------------------------------------------------------------------------------------------

    bool activateOnStartup() const { return activateOnStartup_; }
    void SetActivateOnStartup(bool value) { activateOnStartup_ = value; }  // no event

    float resolution() const { return resolution_; }  // 1 to 4; exact rule
    void SetResolution(float value);
    FloatEvent& resolutionChanged() const { return *resolutionChanged_; }
    void SetResolutionChanged(std::shared_ptr<FloatEvent> event);

    std::int32_t maxSamples() const { return maxSamples_; }
    void SetMaxSamples(std::int32_t value);
    // The same count as a float; the setter truncates toward zero (NaN gives 0, values beyond the int range
    // saturate), then applies the exact rule. Raises maxSamplesChanged.
    float maxSamplesAsFloat() const { return static_cast<float>(maxSamples_); }
    void SetMaxSamplesAsFloat(float value);
    // Carries the new count as a float.
    FloatEvent& maxSamplesChanged() const { return *maxSamplesChanged_; }
    void SetMaxSamplesChanged(std::shared_ptr<FloatEvent> event);

    const Texture2DPtr& rayOffset() const { return rayOffset_; }
    void SetRayOffset(Texture2DPtr value);
    EmptyEvent& rayOffsetChanged() const { return *rayOffsetChanged_; }
    void SetRayOffsetChanged(std::shared_ptr<EmptyEvent> event);

    // ---- The data
    // --------------------------------------------------------------------------------------------

    // Setting a different texture stores it, runs adjustScale() and determineDataType(), then raises.
    const Texture3DPtr& data() const { return data_; }
    void SetData(Texture3DPtr value);
    EmptyEvent& dataChanged() const { return *dataChanged_; }
    void SetDataChanged(std::shared_ptr<EmptyEvent> event);

    // (width, height, depth) of the data and the largest of them, as adjustScale() last set them.
    const Engine::Vector3& dataDimensions() const { return dataDimensions_; }
    float maxSlices() const { return maxSlices_; }

    // Stored, read by nothing.
    const std::optional<DICOM::DcmInfo>& DicomTags() const { return dicomTags_; }
    void SetDicomTags(std::optional<DICOM::DcmInfo> value) { dicomTags_ = std::move(value); }

    VolumeDataType dataType() const { return dataType_; }
    void SetDataType(VolumeDataType value);
    // Carries the new value's number.
    IntEvent& dataTypeChanged() const { return *dataTypeChanged_; }
    void SetDataTypeChanged(std::shared_ptr<IntEvent> event);

    // Setting a different size stores it, runs adjustScale(), then raises.
    const Engine::Vector3& voxelDimensions() const { return voxelDimensions_; }
    void SetVoxelDimensions(const Engine::Vector3& value);
    Vector3Event& voxelDimensionsChanged() const { return *voxelDimensionsChanged_; }
    void SetVoxelDimensionsChanged(std::shared_ptr<Vector3Event> event);

    const Engine::Color& dataChannelWeight() const { return dataChannelWeight_; }
    void SetDataChannelWeight(const Engine::Color& value);
    ColorEvent& dataChannelWeightChanged() const { return *dataChannelWeightChanged_; }
    void SetDataChannelWeightChanged(std::shared_ptr<ColorEvent> event);

    // ---- Value window and cut (0 to 1)
    // -----------------------------------------------------------------------

    float valueRangeMin() const { return valueRangeMin_; }
    void SetValueRangeMin(float value);
    FloatEvent& valueRangeMinChanged() const { return *valueRangeMinChanged_; }
    void SetValueRangeMinChanged(std::shared_ptr<FloatEvent> event);

    float valueRangeMax() const { return valueRangeMax_; }
    void SetValueRangeMax(float value);
    FloatEvent& valueRangeMaxChanged() const { return *valueRangeMaxChanged_; }
    void SetValueRangeMaxChanged(std::shared_ptr<FloatEvent> event);

    float cutValueRangeMin() const { return cutValueRangeMin_; }
    void SetCutValueRangeMin(float value);
    FloatEvent& cutValueRangeMinChanged() const { return *cutValueRangeMinChanged_; }
    void SetCutValueRangeMinChanged(std::shared_ptr<FloatEvent> event);

    float cutValueRangeMax() const { return cutValueRangeMax_; }
    void SetCutValueRangeMax(float value);
    FloatEvent& cutValueRangeMaxChanged() const { return *cutValueRangeMaxChanged_; }
    void SetCutValueRangeMaxChanged(std::shared_ptr<FloatEvent> event);

    // The windows as they were when the component was created (the scene's values).
    float defaultValRngMin() const { return defaultValRngMin_; }
    float defaultValRngMax() const { return defaultValRngMax_; }
    float defaultCutValMin() const { return defaultCutValMin_; }
    float defaultCutValMax() const { return defaultCutValMax_; }

    // ---- Transfer function of the data
    // -----------------------------------------------------------------------

    const Texture2DPtr& tfData() const { return tfData_; }
    void SetTfData(Texture2DPtr value);
    EmptyEvent& tfDataChanged() const { return *tfDataChanged_; }
    void SetTfDataChanged(std::shared_ptr<EmptyEvent> event);

    VolumeBlendMode tfDataBlendMode() const { return tfDataBlendMode_; }
    void SetTfDataBlendMode(VolumeBlendMode value);
    std::int32_t tfDataBlendModeAsInt() const { return static_cast<std::int32_t>(tfDataBlendMode_); }
    void SetTfDataBlendModeAsInt(std::int32_t value) {
        SetTfDataBlendMode(static_cast<VolumeBlendMode>(value));
    }
    IntEvent& tfDataBlendModeChanged() const { return *tfDataBlendModeChanged_; }
    void SetTfDataBlendModeChanged(std::shared_ptr<IntEvent> event);

    bool tf2D() const { return tf2D_; }
    void SetTf2D(bool value);
    BoolEvent& tf2DChanged() const { return *tf2DChanged_; }
    void SetTf2DChanged(std::shared_ptr<BoolEvent> event);

    // ---- Gradient window and cut (0 to 1)
    // --------------------------------------------------------------------

    float gradientRangeMin() const { return gradientRangeMin_; }
    void SetGradientRangeMin(float value);
    FloatEvent& gradientRangeMinChanged() const { return *gradientRangeMinChanged_; }
    void SetGradientRangeMinChanged(std::shared_ptr<FloatEvent> event);

    float gradientRangeMax() const { return gradientRangeMax_; }
    void SetGradientRangeMax(float value);
    FloatEvent& gradientRangeMaxChanged() const { return *gradientRangeMaxChanged_; }
    void SetGradientRangeMaxChanged(std::shared_ptr<FloatEvent> event);

    float cutGradientRangeMin() const { return cutGradientRangeMin_; }
    void SetCutGradientRangeMin(float value);
    FloatEvent& cutGradientRangeMinChanged() const { return *cutGradientRangeMinChanged_; }
    void SetCutGradientRangeMinChanged(std::shared_ptr<FloatEvent> event);

    float cutGradientRangeMax() const { return cutGradientRangeMax_; }
    void SetCutGradientRangeMax(float value);
    FloatEvent& cutGradientRangeMaxChanged() const { return *cutGradientRangeMaxChanged_; }
    void SetCutGradientRangeMaxChanged(std::shared_ptr<FloatEvent> event);

    // ---- Overlay
    // ---------------------------------------------------------------------------------------------

    // Setting a different texture stores it, runs determineOverlayType(), then raises.
    const Texture3DPtr& overlay() const { return overlay_; }
    void SetOverlay(Texture3DPtr value);
    EmptyEvent& overlayChanged() const { return *overlayChanged_; }
    void SetOverlayChanged(std::shared_ptr<EmptyEvent> event);

    VolumeDataType overlayType() const { return overlayType_; }
    void SetOverlayType(VolumeDataType value);
    IntEvent& overlayTypeChanged() const { return *overlayTypeChanged_; }
    void SetOverlayTypeChanged(std::shared_ptr<IntEvent> event);

    const Engine::Color& overlayChannelWeight() const { return overlayChannelWeight_; }
    void SetOverlayChannelWeight(const Engine::Color& value);
    ColorEvent& overlayChannelWeightChanged() const { return *overlayChannelWeightChanged_; }
    void SetOverlayChannelWeightChanged(std::shared_ptr<ColorEvent> event);

    VolumeBlendMode overlayBlendMode() const { return overlayBlendMode_; }
    void SetOverlayBlendMode(VolumeBlendMode value);
    std::int32_t overlayBlendModeAsInt() const { return static_cast<std::int32_t>(overlayBlendMode_); }
    void SetOverlayBlendModeAsInt(std::int32_t value) {
        SetOverlayBlendMode(static_cast<VolumeBlendMode>(value));
    }
    IntEvent& overlayBlendModeChanged() const { return *overlayBlendModeChanged_; }
    void SetOverlayBlendModeChanged(std::shared_ptr<IntEvent> event);

    bool overlayVoidsCulling() const { return overlayVoidsCulling_; }
    void SetOverlayVoidsCulling(bool value);
    BoolEvent& overlayVoidsCullingChanged() const { return *overlayVoidsCullingChanged_; }
    void SetOverlayVoidsCullingChanged(std::shared_ptr<BoolEvent> event);

    const Texture2DPtr& tfOverlay() const { return tfOverlay_; }
    void SetTfOverlay(Texture2DPtr value);
    EmptyEvent& tfOverlayChanged() const { return *tfOverlayChanged_; }
    void SetTfOverlayChanged(std::shared_ptr<EmptyEvent> event);

    VolumeBlendMode tfOverlayBlendMode() const { return tfOverlayBlendMode_; }
    void SetTfOverlayBlendMode(VolumeBlendMode value);
    std::int32_t tfOverlayBlendModeAsInt() const { return static_cast<std::int32_t>(tfOverlayBlendMode_); }
    void SetTfOverlayBlendModeAsInt(std::int32_t value) {
        SetTfOverlayBlendMode(static_cast<VolumeBlendMode>(value));
    }
    IntEvent& tfOverlayBlendModeChanged() const { return *tfOverlayBlendModeChanged_; }
    void SetTfOverlayBlendModeChanged(std::shared_ptr<IntEvent> event);

    // ---- Colour adjustments
    // ----------------------------------------------------------------------------------

    float contrast() const { return contrast_; }  // -1 to 1
    void SetContrast(float value);
    FloatEvent& contrastChanged() const { return *contrastChanged_; }
    void SetContrastChanged(std::shared_ptr<FloatEvent> event);

    float brightness() const { return brightness_; }  // -1 to 1
    void SetBrightness(float value);
    FloatEvent& brightnessChanged() const { return *brightnessChanged_; }
    void SetBrightnessChanged(std::shared_ptr<FloatEvent> event);

    float opacity() const { return opacity_; }  // 0 to 1
    void SetOpacity(float value);
    FloatEvent& opacityChanged() const { return *opacityChanged_; }
    void SetOpacityChanged(std::shared_ptr<FloatEvent> event);

    // What resetColAdjustments() restores. No events. Contrast and brightness take only values in [-1, 1),
    // opacity only values in [0, 1]; anything else is ignored.
    float defaultContrast() const { return defaultContrast_; }
    void SetDefaultContrast(float value);
    float defaultBrightness() const { return defaultBrightness_; }
    void SetDefaultBrightness(float value);
    float defaultOpacity() const { return defaultOpacity_; }
    void SetDefaultOpacity(float value);

    // ---- Lighting
    // --------------------------------------------------------------------------------------------

    bool enableLight() const { return enableLight_; }
    void SetEnableLight(bool value);
    BoolEvent& enableLightChanged() const { return *enableLightChanged_; }
    void SetEnableLightChanged(std::shared_ptr<BoolEvent> event);

    float surfaceThr() const { return surfaceThr_; }
    void SetSurfaceThr(float value);
    FloatEvent& surfaceThrChanged() const { return *surfaceThrChanged_; }
    void SetSurfaceThrChanged(std::shared_ptr<FloatEvent> event);

    float surfaceAlpha() const { return surfaceAlpha_; }
    void SetSurfaceAlpha(float value);
    FloatEvent& surfaceAlphaChanged() const { return *surfaceAlphaChanged_; }
    void SetSurfaceAlphaChanged(std::shared_ptr<FloatEvent> event);

    const Engine::Color& ambientColor() const { return ambientColor_; }
    void SetAmbientColor(const Engine::Color& value);
    ColorEvent& ambientColorChanged() const { return *ambientColorChanged_; }
    void SetAmbientColorChanged(std::shared_ptr<ColorEvent> event);

    const Engine::Color& diffuseColor() const { return diffuseColor_; }
    void SetDiffuseColor(const Engine::Color& value);
    ColorEvent& diffuseColorChanged() const { return *diffuseColorChanged_; }
    void SetDiffuseColorChanged(std::shared_ptr<ColorEvent> event);

    const Engine::Color& specularColor() const { return specularColor_; }
    void SetSpecularColor(const Engine::Color& value);
    ColorEvent& specularColorChanged() const { return *specularColorChanged_; }
    void SetSpecularColorChanged(std::shared_ptr<ColorEvent> event);

    float shininess() const { return shininess_; }  // 4 to 100
    void SetShininess(float value);
    FloatEvent& shininessChanged() const { return *shininessChanged_; }
    void SetShininessChanged(std::shared_ptr<FloatEvent> event);

    std::int32_t maxShadedSamples() const { return maxShadedSamples_; }
    void SetMaxShadedSamples(std::int32_t value);
    IntEvent& maxShadedSamplesChanged() const { return *maxShadedSamplesChanged_; }
    void SetMaxShadedSamplesChanged(std::shared_ptr<IntEvent> event);

    VolumeGradientFetches surfaceGradientFetches() const { return surfaceGradientFetches_; }
    void SetSurfaceGradientFetches(VolumeGradientFetches value);
    std::int32_t surfaceGradientFetchesAsInt() const {
        return static_cast<std::int32_t>(surfaceGradientFetches_);
    }
    void SetSurfaceGradientFetchesAsInt(std::int32_t value) {
        SetSurfaceGradientFetches(static_cast<VolumeGradientFetches>(value));
    }
    IntEvent& surfaceGradientFetchesChanged() const { return *surfaceGradientFetchesChanged_; }
    void SetSurfaceGradientFetchesChanged(std::shared_ptr<IntEvent> event);

    const Texture2DPtr& tfLight() const { return tfLight_; }
    void SetTfLight(Texture2DPtr value);
    EmptyEvent& tfLightChanged() const { return *tfLightChanged_; }
    void SetTfLightChanged(std::shared_ptr<EmptyEvent> event);

    // ---- Switches
    // --------------------------------------------------------------------------------------------

    bool hideZeros() const { return hideZeros_; }
    void SetHideZeros(bool value);
    BoolEvent& hideZerosChanged() const { return *hideZerosChanged_; }
    void SetHideZerosChanged(std::shared_ptr<BoolEvent> event);

    bool invertCulling() const { return invertCulling_; }
    void SetInvertCulling(bool value);
    BoolEvent& invertCullingChanged() const { return *invertCullingChanged_; }
    void SetInvertCullingChanged(std::shared_ptr<BoolEvent> event);

    // ---- Steps
    // -----------------------------------------------------------------------------------------------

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
    float resolution_ = 1.0f;
    std::int32_t maxSamples_ = 64;
    Texture2DPtr rayOffset_;
    Texture3DPtr data_;
    Engine::Vector3 dataDimensions_{0.0f, 0.0f, 0.0f};
    float maxSlices_ = 0.0f;
    std::optional<DICOM::DcmInfo> dicomTags_;
    VolumeDataType dataType_ = VolumeDataType::ScalarData;
    Engine::Vector3 voxelDimensions_{1.0f, 1.0f, 1.0f};
    Engine::Color dataChannelWeight_{1.0f, 1.0f, 1.0f, 1.0f};
    float valueRangeMin_ = 0.0f;
    float valueRangeMax_ = 1.0f;
    float cutValueRangeMin_ = 0.0f;
    float cutValueRangeMax_ = 1.0f;
    float defaultValRngMin_ = 0.0f;
    float defaultValRngMax_ = 1.0f;
    float defaultCutValMin_ = 0.0f;
    float defaultCutValMax_ = 1.0f;
    Texture2DPtr tfData_;
    VolumeBlendMode tfDataBlendMode_ = VolumeBlendMode::Disabled;
    bool tf2D_ = false;
    float gradientRangeMin_ = 0.0f;
    float gradientRangeMax_ = 1.0f;
    float cutGradientRangeMin_ = 0.0f;
    float cutGradientRangeMax_ = 1.0f;
    Texture3DPtr overlay_;
    VolumeDataType overlayType_ = VolumeDataType::ScalarData;
    Engine::Color overlayChannelWeight_{1.0f, 1.0f, 1.0f, 1.0f};
    VolumeBlendMode overlayBlendMode_ = VolumeBlendMode::Disabled;
    bool overlayVoidsCulling_ = false;
    Texture2DPtr tfOverlay_;
    VolumeBlendMode tfOverlayBlendMode_ = VolumeBlendMode::Disabled;
    float contrast_ = 0.0f;
    float brightness_ = 0.0f;
    float opacity_ = 1.0f;
    float defaultContrast_ = 0.0f;
    float defaultBrightness_ = 0.0f;
    float defaultOpacity_ = 1.0f;
    bool enableLight_ = false;
    float surfaceThr_ = 0.0f;
    float surfaceAlpha_ = 0.5f;
    Engine::Color ambientColor_{0.1f, 0.1f, 0.1f, 1.0f};
    Engine::Color diffuseColor_{0.6f, 0.6f, 0.6f, 1.0f};
    Engine::Color specularColor_{1.0f, 1.0f, 1.0f, 1.0f};
    float shininess_ = 4.0f;
    std::int32_t maxShadedSamples_ = 1;
    VolumeGradientFetches surfaceGradientFetches_ = VolumeGradientFetches::_3;
    Texture2DPtr tfLight_;
    bool hideZeros_ = true;
    bool invertCulling_ = false;

    std::shared_ptr<FloatEvent> resolutionChanged_;
    std::shared_ptr<FloatEvent> maxSamplesChanged_;
    std::shared_ptr<EmptyEvent> rayOffsetChanged_;
    std::shared_ptr<EmptyEvent> dataChanged_;
    std::shared_ptr<IntEvent> dataTypeChanged_;
    std::shared_ptr<Vector3Event> voxelDimensionsChanged_;
    std::shared_ptr<ColorEvent> dataChannelWeightChanged_;
    std::shared_ptr<FloatEvent> valueRangeMinChanged_;
    std::shared_ptr<FloatEvent> valueRangeMaxChanged_;
    std::shared_ptr<FloatEvent> cutValueRangeMinChanged_;
    std::shared_ptr<FloatEvent> cutValueRangeMaxChanged_;
    std::shared_ptr<EmptyEvent> tfDataChanged_;
    std::shared_ptr<IntEvent> tfDataBlendModeChanged_;
    std::shared_ptr<BoolEvent> tf2DChanged_;
    std::shared_ptr<FloatEvent> gradientRangeMinChanged_;
    std::shared_ptr<FloatEvent> gradientRangeMaxChanged_;
    std::shared_ptr<FloatEvent> cutGradientRangeMinChanged_;
    std::shared_ptr<FloatEvent> cutGradientRangeMaxChanged_;
    std::shared_ptr<EmptyEvent> overlayChanged_;
    std::shared_ptr<IntEvent> overlayTypeChanged_;
    std::shared_ptr<ColorEvent> overlayChannelWeightChanged_;
    std::shared_ptr<IntEvent> overlayBlendModeChanged_;
    std::shared_ptr<BoolEvent> overlayVoidsCullingChanged_;
    std::shared_ptr<EmptyEvent> tfOverlayChanged_;
    std::shared_ptr<IntEvent> tfOverlayBlendModeChanged_;
    std::shared_ptr<FloatEvent> contrastChanged_;
    std::shared_ptr<FloatEvent> brightnessChanged_;
    std::shared_ptr<FloatEvent> opacityChanged_;
    std::shared_ptr<BoolEvent> enableLightChanged_;
    std::shared_ptr<FloatEvent> surfaceThrChanged_;
    std::shared_ptr<FloatEvent> surfaceAlphaChanged_;
    std::shared_ptr<ColorEvent> ambientColorChanged_;
    std::shared_ptr<ColorEvent> diffuseColorChanged_;
    std::shared_ptr<ColorEvent> specularColorChanged_;
    std::shared_ptr<FloatEvent> shininessChanged_;
    std::shared_ptr<IntEvent> maxShadedSamplesChanged_;
    std::shared_ptr<IntEvent> surfaceGradientFetchesChanged_;
    std::shared_ptr<EmptyEvent> tfLightChanged_;
    std::shared_ptr<BoolEvent> hideZerosChanged_;
    std::shared_ptr<BoolEvent> invertCullingChanged_;
};

}  // namespace Tavrisk
