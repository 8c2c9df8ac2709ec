// SliderRange: a two-handle range slider: a lower and an upper value between `minValue` and `maxValue`,
// with a fill between the handles. A press on a handle moves that handle; a press on the track outside the
// window moves the nearer end there; a press inside the window drags the whole window, which keeps its
// width while its centre follows the pointer. The lower value never passes the upper one.
//
// Defaults: range 0..1, values 0 and 1, left to right. `onValueChanged` / `onValueMaxChanged` are raised,
// after the value is stored, only when it changes. The fill and handles are driven by their anchors. Only
// the left button, on an active and interactable slider, presses or drags; drags start without a movement
// threshold. Main thread only.
#pragma once

#include "engine/core/Handle.h"
#include "engine/math/Vector2.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "foundation/Events.h"

namespace Tavrisk {

class SliderRange : public Engine::Selectable,
                    public Engine::IDragHandler,
                    public Engine::IInitializePotentialDragHandler {
public:
    enum class Direction { LEFT_TO_RIGHT = 0, RIGHT_TO_LEFT = 1, BOTTOM_TO_TOP = 2, TOP_TO_BOTTOM = 3 };
    enum class Axis { HORIZONTAL = 0, VERTICAL = 1 };
    enum class Handle { NONE = 0, MIN = 1, MAX = 2, DRAG = 3 };

    Events::FloatEvent onValueChanged;
    Events::FloatEvent onValueMaxChanged;

    // ---- Scene values ----
    const Engine::Handle<Engine::RectTransform>& fillRect() const { return _fillRect; }
    void SetFillRect(const Engine::Handle<Engine::RectTransform>& rect);
    const Engine::Handle<Engine::RectTransform>& handleRect() const { return _handleRect; }
    void SetHandleRect(const Engine::Handle<Engine::RectTransform>& rect);
    const Engine::Handle<Engine::RectTransform>& handleMaxRect() const { return _handleMaxRect; }
    void SetHandleMaxRect(const Engine::Handle<Engine::RectTransform>& rect);
    Direction direction() const { return _direction; }
    void SetDirection(Direction direction) { SetDirection(direction, false); }
    // With `includeRectLayouts`, the slider's own layout flips with it.
    void SetDirection(Direction direction, bool includeRectLayouts);
    Axis axis() const;
    bool reverseValue() const;
    bool wholeNumbers() const { return _useWholeNumbers; }
    void SetWholeNumbers(bool on);

    // ---- Limits and values ----
    float minValue() const { return _minValue; }
    // Stores the limit, then applies both values again (with notification).
    void SetMinValue(float v);
    float maxValue() const { return _maxValue; }
    void SetMaxValue(float v);
    float value() const;
    void SetValue(float v) { Set(v, true, true); }
    float valueMax() const;
    void SetValueMax(float v) { SetMax(v, true, true); }
    float normalizedValue() const;
    void SetNormalizedValue(float fraction);
    float normalizedValueMax() const;
    void SetNormalizedValueMax(float fraction);
    // Both values without notification.
    void SetWithoutNotify(float newValue, float newMaxValue);
    Handle selectedHandle() const { return _selectedHandle; }

    // Clamped to [minValue, valueMax] (and rounded), stored, shown and (with `sendCallback`) announced.
    // `replicate` changes nothing.
    virtual void Set(float input, bool sendCallback, bool replicate);
    // Clamped to [value, maxValue].
    virtual void SetMax(float input, bool sendCallback, bool replicate);
    virtual void UpdateVisuals();

    void OnPointerDown(Engine::PointerEventData& eventData) override;
    void OnDrag(Engine::PointerEventData& eventData) override;
    void OnInitializePotentialDrag(Engine::PointerEventData& eventData) override;
    void OnEnable() override;
    void OnRectSizeChanged() override;

protected:
    // Sets both values in the order that lets neither be held back by the other's old value: the upper one
    // first when the new window lies wholly above the old upper value.
    void SetRange(float lower, float upper, bool sendCallback);
    float Fraction(float v) const;

private:
    void UpdateDrag(const Engine::PointerEventData& eventData);
    void CacheContainers();
    void TargetGraphicOf(const Engine::Handle<Engine::RectTransform>& rect);

    Engine::Handle<Engine::RectTransform> _fillRect;
    Engine::Handle<Engine::RectTransform> _handleRect;
    Engine::Handle<Engine::RectTransform> _handleMaxRect;
    Direction _direction = Direction::LEFT_TO_RIGHT;
    float _minValue = 0.0f;
    float _maxValue = 1.0f;
    bool _useWholeNumbers = false;
    float _value = 0.0f;
    float _valueMax = 1.0f;
    Engine::Handle<Engine::RectTransform> _fillContainerRect;
    Engine::Handle<Engine::RectTransform> _handleContainerRect;
    Handle _selectedHandle = Handle::NONE;
    Engine::Vector2 _offset;
};

}  // namespace Tavrisk
