/*
 * Keeps a lower and an upper value in one range and lets the pointer move either handle or the
 * whole window between them. Set and SetMax clamp, store, draw and announce the values; each holds
 * its value against the other, so the order in which callers use them matters. UpdateVisuals turns
 * the values into anchors, as fractions of the parent rectangles. A press picks the part to move
 * and its grip offset, which UpdateDrag applies on the drag events that follow until the next
 * press resets them.
 */
#include "viewer/controls/SliderRange.h"

#include "engine/core/SceneObject.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransformUtility.h"

namespace Tavrisk {

using Engine::Mathf;
using Engine::RectTransform;
using Engine::RectTransformUtility;
using Engine::Vector2;

namespace {

Engine::Handle<RectTransform> ParentRect(const Engine::Handle<RectTransform>& rect) {
    if (!rect)
        return {};
    return rect->parent().As<RectTransform>();
}

float Round(float v) {
    return static_cast<float>(Mathf::RoundToInt(v));
}

}  // namespace

void SliderRange::SetFillRect(const Engine::Handle<RectTransform>& rect) {
    _fillRect = rect;
    CacheContainers();
    UpdateVisuals();
}

void SliderRange::SetHandleRect(const Engine::Handle<RectTransform>& rect) {
    _handleRect = rect;
    CacheContainers();
    UpdateVisuals();
}

void SliderRange::SetHandleMaxRect(const Engine::Handle<RectTransform>& rect) {
    _handleMaxRect = rect;
    // No container is cached here: it comes from the lower handle alone, so the upper handle is
    // expected under the same parent.
    UpdateVisuals();
}

SliderRange::Axis SliderRange::axis() const {
    return _direction == Direction::LEFT_TO_RIGHT || _direction == Direction::RIGHT_TO_LEFT ? Axis::HORIZONTAL
                                                                                            : Axis::VERTICAL;
}

bool SliderRange::reverseValue() const {
    return _direction == Direction::RIGHT_TO_LEFT || _direction == Direction::TOP_TO_BOTTOM;
}

void SliderRange::SetDirection(Direction direction, bool includeRectLayouts) {
    // The old axis and sense must be read before `_direction` changes. Going from LEFT_TO_RIGHT to
    // TOP_TO_BOTTOM changes both, so the layout first swaps its axes and is then mirrored along
    // the new one.
    const Axis oldAxis = axis();
    const bool oldReverse = reverseValue();
    _direction = direction;
    if (includeRectLayouts && rectTransform()) {
        if (axis() != oldAxis)
            RectTransformUtility::FlipLayoutAxes(*rectTransform(), true, true);
        if (reverseValue() != oldReverse)
            RectTransformUtility::FlipLayoutOnAxis(*rectTransform(), static_cast<int>(axis()), true, true);
    }
    UpdateVisuals();
}

void SliderRange::SetWholeNumbers(bool on) {
    _useWholeNumbers = on;
    Set(_value, true, true);
    SetMax(_valueMax, true, true);
    UpdateVisuals();
}

void SliderRange::SetMinValue(float v) {
    _minValue = v;
    // The lower value goes first so that it can push the upper one up: with values 2 and 4,
    // raising the minimum from 0 to 5 makes the lower 5, and then the upper 5 as well.
    Set(_value, true, true);
    SetMax(_valueMax, true, true);
    UpdateVisuals();
}

void SliderRange::SetMaxValue(float v) {
    _maxValue = v;
    // The upper value first, so that a lowered limit brings it down before the lower value is held to it.
    SetMax(_valueMax, true, true);
    Set(_value, true, true);
    UpdateVisuals();
}

float SliderRange::value() const {
    return _useWholeNumbers ? Round(_value) : _value;
}

float SliderRange::valueMax() const {
    return _useWholeNumbers ? Round(_valueMax) : _valueMax;
}

float SliderRange::Fraction(float v) const {
    // An empty range would divide by zero; both values then count as fraction 0.
    if (Mathf::Approximately(_minValue, _maxValue))
        return 0.0f;
    return Mathf::Clamp01((v - _minValue) / (_maxValue - _minValue));
}

float SliderRange::normalizedValue() const {
    return Fraction(value());
}

float SliderRange::normalizedValueMax() const {
    return Fraction(valueMax());
}

void SliderRange::SetNormalizedValue(float fraction) {
    SetValue(Mathf::Lerp(_minValue, _maxValue, fraction));
}

void SliderRange::SetNormalizedValueMax(float fraction) {
    SetValueMax(Mathf::Lerp(_minValue, _maxValue, fraction));
}

void SliderRange::SetWithoutNotify(float newValue, float newMaxValue) {
    SetRange(newValue, newMaxValue, false);
    UpdateVisuals();
}

void SliderRange::SetRange(float lower, float upper, bool sendCallback) {
    // The value that makes room moves first. From 2..4 to 6..8, a lower value set first would be
    // held at 4, so the upper goes to 8 before it; from 6..8 to 2..4 the lower leads. With
    // callbacks on, a listener to the first event still reads the other value as it was.
    if (lower > _valueMax) {
        SetMax(upper, sendCallback, true);
        Set(lower, sendCallback, true);
    } else {
        Set(lower, sendCallback, true);
        SetMax(upper, sendCallback, true);
    }
}

void SliderRange::Set(float input, bool sendCallback, bool) {
    // The limit wins over the upper value, so that a raised minimum lifts both values.
    float v = Mathf::Max(Mathf::Min(input, valueMax()), _minValue);
    if (_useWholeNumbers)
        v = Round(v);
    // An unchanged value raises no event and is not redrawn, which is why callers that changed a
    // limit or the layout call UpdateVisuals themselves.
    if (v == _value)
        return;
    _value = v;
    UpdateVisuals();
    if (sendCallback)
        onValueChanged.Invoke(v);
}

void SliderRange::SetMax(float input, bool sendCallback, bool) {
    float v = Mathf::Min(Mathf::Max(input, value()), _maxValue);
    if (_useWholeNumbers)
        v = Round(v);
    if (v == _valueMax)
        return;
    _valueMax = v;
    UpdateVisuals();
    if (sendCallback)
        onValueMaxChanged.Invoke(v);
}

void SliderRange::CacheContainers() {
    _fillContainerRect = ParentRect(_fillRect);
    _handleContainerRect = ParentRect(_handleRect);
}

void SliderRange::UpdateVisuals() {
    const int a = static_cast<int>(axis());
    const float lower = normalizedValue();
    const float upper = normalizedValueMax();
    // Reversed, the window runs from the upper value's place to the lower one's, so that the fill's
    // rectangle never turns inside out.
    const float from = reverseValue() ? 1.0f - upper : lower;
    // Reversed, values at 0.2 and 0.7 fill 0.3..0.8, with the lower handle at 0.8 and the upper
    // one at 0.3.
    const float to = reverseValue() ? 1.0f - lower : upper;
    if (_fillContainerRect && _fillRect) {
        Vector2 min = Vector2::zero, max = Vector2::one;
        min[a] = from;
        max[a] = to;
        _fillRect->SetAnchors(min, max);
    }
    if (_handleContainerRect) {
        auto place = [a](const Engine::Handle<RectTransform>& handle, float at) {
            if (!handle)
                return;
            Vector2 min = Vector2::zero, max = Vector2::one;
            // Equal anchors on this axis put the handle at a point; on the other axis it keeps
            // 0..1 and stretches with its parent.
            min[a] = at;
            max[a] = at;
            handle->SetAnchors(min, max);
        };
        place(_handleRect, reverseValue() ? 1.0f - lower : lower);
        place(_handleMaxRect, reverseValue() ? 1.0f - upper : upper);
    }
}

void SliderRange::OnEnable() {
    CacheContainers();
    // Enabling applies the present limits and rounding to the stored values without raising
    // events.
    Set(_value, false, true);
    SetMax(_valueMax, false, true);
    UpdateVisuals();
}

void SliderRange::OnRectSizeChanged() {
    if (isActiveAndEnabled())
        UpdateVisuals();
}

void SliderRange::TargetGraphicOf(const Engine::Handle<RectTransform>& rect) {
    if (rect)
        SetTargetGraphic(rect->sceneObject().GetComponent<Engine::Image>());
}

void SliderRange::OnPointerDown(Engine::PointerEventData& eventData) {
    if (!MayPress(eventData))
        return;
    _selectedHandle = Handle::NONE;
    _offset = Vector2::zero;
    const Engine::EventCamera* camera = eventData.pressEventCamera();
    bool pressedHandle = false;
    if (_handleContainerRect) {
        // While the window is open the upper handle lies on top; closed, the lower one does.
        const bool upperFirst = _value < _valueMax;
        const std::pair<Handle, Engine::Handle<RectTransform>> order[2] = {
            upperFirst ? std::pair{Handle::MAX, _handleMaxRect} : std::pair{Handle::MIN, _handleRect},
            upperFirst ? std::pair{Handle::MIN, _handleRect} : std::pair{Handle::MAX, _handleMaxRect}};
        for (const auto& [which, rect] : order) {
            if (rect &&
                RectTransformUtility::RectangleContainsScreenPoint(*rect, eventData.position, camera)) {
                _selectedHandle = which;
                TargetGraphicOf(rect);
                // UpdateDrag subtracts this grip point, so a handle pressed away from its pivot
                // does not jump to the pointer.
                RectTransformUtility::ScreenPointToLocalPointInRectangle(*rect, eventData.position, camera,
                                                                         _offset);
                pressedHandle = true;
                break;
            }
        }
    }
    // A press that misses both handles goes through UpdateDrag at once, which chooses the part to
    // move and, outside the window, already brings a handle to the pointer.
    if (!pressedHandle)
        UpdateDrag(eventData);
    // Comes last, when the target graphic is already that of the pressed part.
    Selectable::OnPointerDown(eventData);
}

void SliderRange::OnDrag(Engine::PointerEventData& eventData) {
    if (!MayPress(eventData))
        return;
    UpdateDrag(eventData);
}

void SliderRange::OnInitializePotentialDrag(Engine::PointerEventData& eventData) {
    // Without the threshold a handle follows the pointer from its first small movement.
    eventData.useDragThreshold = false;
}

void SliderRange::UpdateDrag(const Engine::PointerEventData& eventData) {
    RectTransform* r = _handleContainerRect.Get();
    if (!r)
        return;
    const int a = static_cast<int>(axis());
    const Engine::Rect area = r->rect();
    const float size = a == 0 ? area.width : area.height;
    if (!(size > 0.0f))
        return;
    Vector2 local;
    const Engine::EventCamera* camera = eventData.pressEventCamera();
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*r, eventData.position, camera, local))
        return;
    const float corner = a == 0 ? area.x : area.y;
    // `local` counts from the pivot, so the corner is taken off first: with a corner at -100, a
    // width of 200, a local x of 10 and an offset of 10, the fraction is 0.5.
    float t = Mathf::Clamp01((local[a] - corner - _offset[a]) / size);
    if (reverseValue())
        t = 1.0f - t;
    const float range = _maxValue - _minValue;
    switch (_selectedHandle) {
        case Handle::NONE:
            // The part chosen here stays selected for the rest of the drag, even when the pointer
            // later crosses the other handle.
            if (t < normalizedValue()) {
                _selectedHandle = Handle::MIN;
                TargetGraphicOf(_handleRect);
                SetValue(_minValue + range * Mathf::Min(t, normalizedValueMax()));
            } else if (t > normalizedValueMax()) {
                _selectedHandle = Handle::MAX;
                TargetGraphicOf(_handleMaxRect);
                SetValueMax(_minValue + range * Mathf::Max(t, normalizedValue()));
            } else {
                // The window does not move on this event; the offset, now in the fill's space,
                // counts from the next one.
                _selectedHandle = Handle::DRAG;
                TargetGraphicOf(_fillRect);
                if (_fillRect)
                    RectTransformUtility::ScreenPointToLocalPointInRectangle(*_fillRect, eventData.position,
                                                                             camera, _offset);
            }
            break;
        case Handle::MIN:
            // The lower handle stops at the upper one instead of pushing it: with the upper at
            // 0.6, a pointer at 0.8 gives 0.6.
            SetValue(_minValue + range * Mathf::Min(t, normalizedValueMax()));
            break;
        case Handle::MAX:
            SetValueMax(_minValue + range * Mathf::Max(t, normalizedValue()));
            break;
        case Handle::DRAG: {
            // With the fill's pivot in its middle, `t` is the window's centre. Holding the centre
            // half a width from both ends keeps the width: for 0.2..0.4, a `t` of 0.05 gives
            // centre 0.1 and window 0..0.2, while 0.97 gives 0.9 and 0.8..1.
            const float h = (normalizedValueMax() - normalizedValue()) * 0.5f;
            float c = t;
            if (t - h < 0.0f)
                c = h;
            if (c + h > 1.0f)
                c = 1.0f - h;
            SetRange(_minValue + range * Mathf::Clamp01(c - h), _minValue + range * Mathf::Clamp01(c + h),
                     true);
            break;
        }
    }
}

}  // namespace Tavrisk
