/*
 * Converts between a value in a range and the anchors of two rectangles, in both directions. Input
 * goes from a press or drag through UpdateDrag(), which turns the pointer's place in the container
 * into a fraction, to Set(), which clamps, stores, redraws and notifies in that order.
 * UpdateVisuals() goes the other way, from the value to the anchors. Both read axis() and
 * reverseValue(), so they must treat a direction alike.
 */
#include "engine/ui/Slider.h"

#include "engine/core/SceneObject.h"
#include "engine/math/Mathf.h"
#include "engine/ui/RectTransformUtility.h"

namespace Engine {
namespace {

// Null when the handle is empty or the parent is not a RectTransform; callers use that as the test
// for whether the part can be driven.
RectTransform* ParentRect(const Handle<RectTransform>& rect) {
    RectTransform* r = rect.Get();
    return r ? dynamic_cast<RectTransform*>(r->parent().Get()) : nullptr;
}

}  // namespace

void Slider::SetFillRect(const Handle<RectTransform>& rect) {
    fillRect_ = rect;
    UpdateVisuals();
}

void Slider::SetHandleRect(const Handle<RectTransform>& rect) {
    handleRect_ = rect;
    UpdateVisuals();
}

RectTransform* Slider::FillContainer() const {
    return ParentRect(fillRect_);
}
RectTransform* Slider::HandleContainer() const {
    return ParentRect(handleRect_);
}

Slider::Axis Slider::axis() const {
    return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft ? Axis::Horizontal
                                                                                        : Axis::Vertical;
}

void Slider::SetDirection(Direction direction, bool includeRectLayouts) {
    const Axis oldAxis = axis();
    const bool oldReverse = reverseValue();
    direction_ = direction;
    if (includeRectLayouts) {
        if (RectTransform* own = rectTransform()) {
            // Both steps can apply: from LeftToRight to TopToBottom the axes are swapped first,
            // then the layout is mirrored along the new, vertical axis.
            if (axis() != oldAxis)
                RectTransformUtility::FlipLayoutAxes(*own, true, true);
            if (reverseValue() != oldReverse)
                RectTransformUtility::FlipLayoutOnAxis(*own, static_cast<int>(axis()), true, true);
        }
    }
    UpdateVisuals();
}

void Slider::SetMinValue(float v) {
    if (v == minValue_)
        return;
    minValue_ = v;
    Set(value_, true);
    UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
    if (v == maxValue_)
        return;
    maxValue_ = v;
    // Set() returns early when the clamped value stays the same, yet its fraction may have moved:
    // 5 in 0 to 10 sits at 0.5, in 0 to 20 at 0.25. Hence the separate redraw.
    Set(value_, true);
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool on) {
    if (on == wholeNumbers_)
        return;
    wholeNumbers_ = on;
    Set(value_, true);
    UpdateVisuals();
}

float Slider::value() const {
    return wholeNumbers_ ? static_cast<float>(Mathf::RoundToInt(value_)) : value_;
}

float Slider::normalizedValue() const {
    if (Mathf::Approximately(minValue_, maxValue_))
        return 0.0f;
    return Mathf::InverseLerp(minValue_, maxValue_, value());
}

void Slider::SetNormalizedValue(float fraction) {
    SetValue(Mathf::Lerp(minValue_, maxValue_, fraction));
}

float Slider::ClampValue(float input) const {
    float v = Mathf::Clamp(input, minValue_, maxValue_);
    if (wholeNumbers_)
        v = static_cast<float>(Mathf::RoundToInt(v));
    return v;
}

void Slider::Set(float input, bool sendCallback) {
    const float v = ClampValue(input);
    if (v == value_)
        return;
    value_ = v;
    // The redraw comes before the listeners, so they find the slider already in its new state. A
    // listener that sets the same value again ends at the check above.
    UpdateVisuals();
    if (sendCallback)
        onValueChanged_.Invoke(v);
}

void Slider::UpdateVisuals() {
    const int a = static_cast<int>(axis());
    const float nv = normalizedValue();
    if (FillContainer()) {
        Vector2 min = Vector2::zero, max = Vector2::one;
        Image* fillImage = fillRect_->sceneObject().GetComponent<Image>().Get();
        // A filled image keeps its anchors over the whole container, as its fill amount alone
        // shows the value. Otherwise a fraction of 0.3 spans 0 to 0.3, or 0.7 to 1 when reversed.
        if (fillImage && fillImage->type() == Image::Type::Filled) {
            fillImage->SetFillAmount(nv);
        } else if (reverseValue()) {
            min[a] = 1.0f - nv;
        } else {
            max[a] = nv;
        }
        fillRect_->SetAnchors(min, max);
    }
    if (HandleContainer()) {
        Vector2 min = Vector2::zero, max = Vector2::one;
        // Equal anchors along the axis pin the handle to one point; across it the anchors still
        // span the container.
        min[a] = max[a] = reverseValue() ? 1.0f - nv : nv;
        handleRect_->SetAnchors(min, max);
    }
}

void Slider::UpdateDrag(const PointerEventData& eventData, const EventCamera* camera) {
    RectTransform* clickRect = HandleContainer();
    if (!clickRect)
        clickRect = FillContainer();
    if (!clickRect)
        return;
    const int a = static_cast<int>(axis());
    const Rect r = clickRect->rect();
    // Written as a negation so that a NaN size is turned away as well as zero, before the division
    // below.
    if (!(r.size()[a] > 0.0f))
        return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*clickRect, eventData.position, camera,
                                                                  local))
        return;
    // Local points count from the pivot; this makes them count from the rectangle's corner. With a
    // width of 200 and a centred pivot, local 50 becomes 150, a fraction of 0.75, or 0.25 when
    // reversed.
    local -= r.position();
    const float t = Mathf::Clamp01((local - offset_)[a] / r.size()[a]);
    SetNormalizedValue(reverseValue() ? 1.0f - t : t);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
    if (!MayPress(eventData))
        return;
    Selectable::OnPointerDown(eventData);
    offset_ = Vector2::zero;
    const EventCamera* camera = eventData.pressEventCamera();
    RectTransform* handle = handleRect_.Get();
    // The grip point is measured from the handle's pivot and subtracted in UpdateDrag(), so a
    // handle held 6 units off its pivot does not jump when the drag starts.
    if (HandleContainer() &&
        RectTransformUtility::RectangleContainsScreenPoint(*handle, eventData.position, camera)) {
        Vector2 local;
        if (RectTransformUtility::ScreenPointToLocalPointInRectangle(*handle, eventData.position, camera,
                                                                     local))
            offset_ = local;
    } else {
        UpdateDrag(eventData, camera);
    }
}

void Slider::OnDrag(PointerEventData& eventData) {
    // Tested again on each drag, since the control can become non-interactable after the press.
    if (!MayPress(eventData))
        return;
    UpdateDrag(eventData, eventData.pressEventCamera());
}

void Slider::OnInitializePotentialDrag(PointerEventData& eventData) {
    eventData.useDragThreshold = false;
}

void Slider::OnEnable() {
    // Applies the range and rounding without notifying; the redraw is explicit because an
    // unchanged value skips it in Set().
    Set(value_, false);
    UpdateVisuals();
}

void Slider::OnRectSizeChanged() {
    if (isActiveAndEnabled())
        UpdateVisuals();
}

}  // namespace Engine
