// Picker1D: turns a press and drag over an image into one value: the pointer's place along the image (the
// absolute mode) or its movement since the previous event (`delta`), with optional snap points. A handle
// drawn as a line across the image shows the value; `onValueChanged` reports it.
//
// Defaults: range 0..1, left to right, absolute mode, `alwaysInvoke` on (a value is stored and announced
// even when it did not change). Pointer positions are converted with the press event's camera. Main thread
// only.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector2.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "foundation/Events.h"

namespace Tavrisk {

class Picker1D : public Engine::Component, public Engine::IPointerDownHandler, public Engine::IDragHandler {
public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };
    enum class Axis { Horizontal = 0, Vertical = 1 };

    // The value's change event.
    class PickerEvent : public FloatEvent {};

    // ---- Scene values ----
    bool delta = false;
    // The last normalised pointer position.
    Engine::Vector2 localMousePos;
    bool alwaysInvoke = true;
    // Snap points and, per point, the snap distance as a fraction of the range.
    std::vector<float> snapTo;
    std::vector<float> snapAffinity;
    // The picker's own rectangle, taken at creation.
    Engine::Handle<Engine::RectTransform> imageTransform;

    PickerEvent& onValueChanged() { return onValueChanged_; }

    float minValue() const { return minValue_; }
    void SetMinValue(float v) { minValue_ = v; }
    float maxValue() const { return maxValue_; }
    void SetMaxValue(float v) { maxValue_ = v; }
    const Engine::Handle<Engine::RectTransform>& handleRect() const { return handleRect_; }
    void SetHandleRect(const Engine::Handle<Engine::RectTransform>& rect) { handleRect_ = rect; }
    Direction direction() const { return direction_; }
    void SetDirection(Direction d) { direction_ = d; }
    Axis axis() const {
        return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft ? Axis::Horizontal
                                                                                            : Axis::Vertical;
    }
    bool reverseValue() const {
        return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
    }

    virtual float value() const { return value_; }
    virtual void SetValue(float v) { Set(v, true); }
    // Clamps to the range, snaps, stores, moves the handle and (with `sendCallback`) announces.
    virtual void Set(float input, bool sendCallback = true);
    // The value's fraction of the range (0 for an empty range); setting it sets `value`.
    float normalizedValue() const;
    void SetNormalizedValue(float fraction);

    void OnCreate() override;
    void OnPointerDown(Engine::PointerEventData& eventData) override;
    void OnDrag(Engine::PointerEventData& eventData) override;

private:
    void UpdateVisuals();

    PickerEvent onValueChanged_;
    float minValue_ = 0.0f;
    float maxValue_ = 1.0f;
    Engine::Handle<Engine::RectTransform> handleRect_;
    Direction direction_ = Direction::LeftToRight;
    float value_ = 0.0f;
};

}  // namespace Tavrisk
