// Slider: a selectable that picks a value between `minValue` and `maxValue` by pressing and dragging along
// its fill area.
//
// The stored value is always clamped to the range and, with `wholeNumbers`, rounded (halves to even);
// `value()` reads it (rounded again with whole numbers, in case a subclass stored another). `onValueChanged`
// is raised, after the value is stored, only when it changes; `SetValueWithoutNotify` stores without it.
// Changing the range or `wholeNumbers` applies the value again (with notification). `normalizedValue` is the
// value's fraction of the range (0 for an empty range). The fill and the handle are driven by their anchors
// (a filled fill image by its fill amount instead). A press on the handle keeps the value and remembers where
// on the handle it was; a press elsewhere moves the value to the pointer; a drag (no movement threshold) maps
// the pointer along the handle's (else the fill's) parent rectangle to the value. Main thread only.
#pragma once

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace Engine {

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };
    enum class Axis { Horizontal = 0, Vertical = 1 };

    const Handle<RectTransform>& fillRect() const { return fillRect_; }
    void SetFillRect(const Handle<RectTransform>& rect);
    const Handle<RectTransform>& handleRect() const { return handleRect_; }
    void SetHandleRect(const Handle<RectTransform>& rect);

    Direction direction() const { return direction_; }
    void SetDirection(Direction direction) { SetDirection(direction, false); }
    // With `includeRectLayouts`, the slider's own layout is flipped with it (axes swapped, or mirrored along
    // the axis), so that its graphics follow.
    void SetDirection(Direction direction, bool includeRectLayouts);
    Axis axis() const;
    bool reverseValue() const {
        return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
    }

    float minValue() const { return minValue_; }
    void SetMinValue(float v);
    float maxValue() const { return maxValue_; }
    void SetMaxValue(float v);
    bool wholeNumbers() const { return wholeNumbers_; }
    void SetWholeNumbers(bool on);

    virtual float value() const;
    void SetValue(float v) { Set(v, true); }
    virtual void SetValueWithoutNotify(float v) { Set(v, false); }
    float normalizedValue() const;
    void SetNormalizedValue(float fraction);
    // One step of a keyboard move: 1 with whole numbers, else a tenth of the range.
    float stepSize() const { return wholeNumbers_ ? 1.0f : (maxValue_ - minValue_) * 0.1f; }

    Event<float>& onValueChanged() { return onValueChanged_; }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    // Along its axis a move changes the value by `stepSize` (left or down less, right or up more, the other
    // way round for the reversed directions); across it the selection moves on.
    void OnMove(AxisEventData& eventData) override;
    void OnEnable() override;
    void OnRectSizeChanged() override;

protected:
    // Clamps (and rounds), stores and notifies; the one path every change of the value takes.
    virtual void Set(float input, bool sendCallback);
    virtual void UpdateVisuals();
    float ClampValue(float input) const;
    // The stored value, as `Set` left it.
    float storedValue() const { return value_; }
    void StoreValue(float v) { value_ = v; }

private:
    void UpdateDrag(const PointerEventData& eventData, const EventCamera* camera);
    RectTransform* FillContainer() const;
    RectTransform* HandleContainer() const;

    Handle<RectTransform> fillRect_;
    Handle<RectTransform> handleRect_;
    Direction direction_ = Direction::LeftToRight;
    float minValue_ = 0.0f;
    float maxValue_ = 1.0f;
    bool wholeNumbers_ = false;
    float value_ = 0.0f;
    Vector2 offset_ = Vector2::zero;
    Event<float> onValueChanged_;
};

}  // namespace Engine
