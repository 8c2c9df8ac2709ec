// Picker2D: turns a press and drag over an image into a 2D value: the pointer's place in the image (the
// absolute mode) or its movement since the previous event (`delta`, only while the primary button is held
// and the left Shift key is not), with optional snap points. A handle placed at the value shows it;
// `onValueChanged` reports it.
//
// Defaults: range (0, 0)..(1, 1), absolute mode, `alwaysInvoke` on. The fields of the slice views
// (`intersectionCamera`, `crossHair`, `fullScreen`, `tempSize`) are held for the scene and not read here.
// Main thread only.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "foundation/Events.h"

namespace Engine {
class Camera;
}

namespace Tavrisk {

class Picker2D : public Engine::Component, public Engine::IPointerClickHandler, public Engine::IDragHandler {
public:
    // The value's change event.
    class PickerEvent : public Vector2Event {};

    // ---- Scene values ----
    bool delta = false;
    Engine::Vector2 localMousePos;
    bool alwaysInvoke = true;
    std::vector<Engine::Vector2> snapTo;
    // Per point, the snap distance on each axis as a fraction of that axis's range.
    std::vector<Engine::Vector2> snapAffinity;
    Engine::Handle<Engine::RectTransform> imageTransform;
    Engine::Handle<Engine::Camera> intersectionCamera;
    Engine::Handle<Engine::Component> crossHair;
    bool fullScreen = true;
    Engine::Rect tempSize;

    PickerEvent& onValueChanged() { return onValueChanged_; }

    const Engine::Vector2& minValue() const { return minValue_; }
    void SetMinValue(const Engine::Vector2& v) { minValue_ = v; }
    const Engine::Vector2& maxValue() const { return maxValue_; }
    void SetMaxValue(const Engine::Vector2& v) { maxValue_ = v; }
    const Engine::Handle<Engine::RectTransform>& handleRect() const { return handleRect_; }
    void SetHandleRect(const Engine::Handle<Engine::RectTransform>& rect) { handleRect_ = rect; }

    virtual Engine::Vector2 value() const { return value_; }
    virtual void SetValue(const Engine::Vector2& v) { Set(v, true); }
    virtual void Set(const Engine::Vector2& input, bool sendCallback = true);
    // Per axis: the value's fraction of the range (0 for an empty range).
    Engine::Vector2 normalizedValue() const;
    void SetNormalizedValue(const Engine::Vector2& fraction);

    void OnCreate() override;
    void OnPointerClick(Engine::PointerEventData& eventData) override;
    void OnDrag(Engine::PointerEventData& eventData) override;

private:
    void UpdateVisuals();

    PickerEvent onValueChanged_;
    Engine::Vector2 minValue_{0.0f, 0.0f};
    Engine::Vector2 maxValue_{1.0f, 1.0f};
    Engine::Handle<Engine::RectTransform> handleRect_;
    Engine::Vector2 value_{0.0f, 0.0f};
};

}  // namespace Tavrisk
