/*
 * Keeps a slider's fill mask and label matched to its value, and slides the value to a target.
 * Announced changes arrive through the listener added in OnCreate, silent ones through
 * SetValueWithoutNotify, and both end in OnValueChanged. A change of size leads to SetUpMasks,
 * which sizes the background mask before UpdateMaskArea derives the fill mask's width from it.
 */
#include "viewer/controls/TransparentSlider.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "foundation/RectSettings.h"
#include "viewer/controls/SliderAnimation.h"
#include "viewer/controls/SliderText.h"

namespace Tavrisk {

using Engine::Vector2;
using Anchors = Settings::RectSettings::Anchors;

void TransparentSlider::OnCreate() {
    // The token is kept because OnDestroy needs it to remove this listener, whose lambda holds
    // `this`.
    listener_ = onValueChanged().AddListener([this](float v) { OnValueChanged(v); });
    StartMaskSetUp();
}

void TransparentSlider::OnDestroy() {
    onValueChanged().RemoveListener(listener_);
}

void TransparentSlider::OnEnable() {
    Slider::OnEnable();
    if (_rebuild) {
        _rebuild = false;
        StartMaskSetUp();
    }
}

void TransparentSlider::OnRectSizeChanged() {
    Slider::OnRectSizeChanged();
    if (sceneObject().activeInHierarchy())
        StartMaskSetUp();
    else
        _rebuild = true;
}

void TransparentSlider::StartMaskSetUp() {
    StartRoutine(SetUpMasks());
}

Engine::Routine TransparentSlider::SetUpMasks() {
    if (backgroundMask && rectTransform())
        backgroundMask->SetSizeDelta(rectTransform()->rect().size());
    // Vertical directions match neither branch below and keep the pivot they have.
    if (fillMask) {
        if (direction() == Direction::RightToLeft)
            fillMask->SetPivot(Settings::RectSettings::AnchorVectors.at(Anchors::LEFT_CENTRE));
        else if (direction() == Direction::LeftToRight)
            fillMask->SetPivot(Settings::RectSettings::AnchorVectors.at(Anchors::RIGHT_CENTRE));
        fillMask->SetAnchoredPosition(Vector2::zero);
    }
    // The rectangles are laid out by the end of the frame.
    co_await Engine::EndOfFrame();
    UpdateMaskArea();
}

void TransparentSlider::UpdateMaskArea() {
    if (!backgroundMask)
        return;
    backgroundMask->SetPosition(transform().position());
    if (fillMask) {
        // Equal limits would divide by zero, so they give 0. With limits 0 and 10, value 2.5 and a
        // background mask 400 wide, the fraction is 0.25 and the fill mask becomes 100 wide, its
        // height unchanged.
        const float fraction =
            minValue() == maxValue()
                ? 0.0f
                : Engine::Mathf::Clamp01((value() - minValue()) / (maxValue() - minValue()));
        fillMask->SetSizeDelta(Vector2(fraction * backgroundMask->sizeDelta().x, fillMask->sizeDelta().y));
    }
}

void TransparentSlider::OnValueChanged(float newValue) {
    UpdateMaskArea();
    if (displayText)
        displayText->SetText(Detail::SliderValueText(newValue, wholeNumbers()));
}

void TransparentSlider::SetValueWithoutNotify(float newValue) {
    Slider::SetValueWithoutNotify(newValue);
    OnValueChanged(newValue);
}

void TransparentSlider::AnimateValueChange(float newValue) {
    if (sceneObject().activeInHierarchy()) {
        StopAllRoutines();
        StartRoutine(Animate(newValue));
    } else {
        SetValue(newValue);
    }
}

Engine::Routine TransparentSlider::Animate(float newValue) {
    float timer = 0.0f;
    const float end = Detail::SlideTime(useCustomAnimationTime, animationTime);
    // Has to be read before SetValue stores the target, or there would be no distance left to
    // slide.
    const float start = value();
    SetValue(newValue);
    while (timer < end) {
        timer += static_cast<float>(Engine::Time::deltaTime());
        const float s = Detail::SlideFraction(timer, end);
        // Going from 2 to 6, s = 0.25 gives 3; the silent set shows it without telling listeners
        // about in-between values.
        SetValueWithoutNotify(start + s * (newValue - start));
        co_await Engine::NextFrame();
    }
}

}  // namespace Tavrisk
