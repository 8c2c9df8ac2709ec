/*
 * Keeps the masks and the two labels in step with a range slider's values, and moves both values
 * together over several frames. Changes of value reach the display through UpdateVisuals, which
 * runs the base version first, then sizes the masks and writes the texts. Changes of size go
 * through SetMasksAnchors, at once or, for an inactive slider, at the next OnEnable by way of
 * `_rebuild`.
 */
#include "viewer/controls/TransparentRangeSlider.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "foundation/RectSettings.h"
#include "viewer/controls/SliderAnimation.h"
#include "viewer/controls/SliderText.h"

namespace Tavrisk {

using Engine::Vector2;
using Anchors = Settings::RectSettings::Anchors;

namespace {

void SetPivot(const Engine::Handle<Engine::RectTransform>& rect, Anchors anchor) {
    if (rect)
        rect->SetPivot(Settings::RectSettings::AnchorVectors.at(anchor));
}

void SetSize(const Engine::Handle<Engine::RectTransform>& rect, const Vector2& size) {
    if (rect)
        rect->SetSizeDelta(size);
}

}  // namespace

void TransparentRangeSlider::AnimateValueChange(float newValue, float newMaxValue) {
    if (sceneObject().activeInHierarchy()) {
        // Two slides running together would both write the range every frame, so the old one ends
        // first.
        StopAllRoutines();
        StartRoutine(Animate(newValue, newMaxValue));
    } else {
        SetRange(newValue, newMaxValue, true);
    }
}

Engine::Routine TransparentRangeSlider::Animate(float newValue, float newMaxValue) {
    float timer = 0.0f;
    const float end = Detail::SlideTime(useCustomAnimationTime, animationTime);
    // Both starts are read before SetRange overwrites them with the targets. A slide that replaces
    // another begins where that one had got to, because each step stores its values.
    const float startLower = value();
    const float startUpper = valueMax();
    // Listeners learn the targets at once; only what is shown slides.
    SetRange(newValue, newMaxValue, true);
    while (timer < end) {
        timer += static_cast<float>(Engine::Time::deltaTime());
        const float s = Detail::SlideFraction(timer, end);
        // At s = 0.5 a lower value going from 0.2 to 0.6 is put at 0.4.
        SetRange(startLower + s * (newValue - startLower), startUpper + s * (newMaxValue - startUpper),
                 false);
        UpdateVisuals();
        co_await Engine::NextFrame();
    }
}

void TransparentRangeSlider::UpdateVisuals() {
    SliderRange::UpdateVisuals();
    UpdateMasks();
    if (displayTextLower)
        displayTextLower->SetText(Detail::SliderValueText(value(), wholeNumbers()));
    if (displayTextUpper)
        displayTextUpper->SetText(Detail::SliderValueText(valueMax(), wholeNumbers()));
}

void TransparentRangeSlider::SetMasksAnchors() {
    SetPivot(backgroundMaskLower, Anchors::RIGHT_CENTRE);
    SetPivot(backgroundMaskUpper, Anchors::LEFT_CENTRE);
    SetPivot(fillMaskLower, Anchors::LEFT_CENTRE);
    SetPivot(fillMaskUpper, Anchors::RIGHT_CENTRE);
    UpdateMasks();
}

void TransparentRangeSlider::UpdateMasks() {
    Engine::RectTransform* own = rectTransform();
    if (!own)
        return;
    const float w = own->rect().width;
    const float h = background ? background->rect().height : 0.0f;
    const float f = Fraction(value());
    const float g = Fraction(valueMax());
    // With w = 200, f = 0.25 and g = 0.75 both background masks come out 50 wide; the remaining
    // 100 is the window between the values.
    SetSize(backgroundMaskLower, Vector2(w * f, h));
    SetSize(backgroundMaskUpper, Vector2(w * (1.0f - g), h));
    // Without a fill rectangle both fill masks get width 0.
    const float fillWidth = fillRect() ? fillRect()->rect().width : 0.0f;
    SetSize(fillMaskLower, Vector2(fillWidth, h));
    SetSize(fillMaskUpper, Vector2(fillWidth, h));
}

void TransparentRangeSlider::OnStart() {
    SetMasksAnchors();
}

void TransparentRangeSlider::OnEnable() {
    SliderRange::OnEnable();
    if (_rebuild) {
        _rebuild = false;
        SetMasksAnchors();
    }
}

void TransparentRangeSlider::OnRectSizeChanged() {
    SliderRange::OnRectSizeChanged();
    if (sceneObject().activeInHierarchy())
        SetMasksAnchors();
    else
        _rebuild = true;
}

}  // namespace Tavrisk
