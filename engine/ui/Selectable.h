// Selectable: the base of the controls a user presses (button, toggle, slider, input field): its
// `interactable` flag, its state (normal, highlighted, pressed, selected, disabled) from the pointer and the
// selection, and the programmatic user that tests and the command line drive it with.
//
// A control is interactable when its own flag is on and every control group at and above it allows input
// (CanvasGroup). A press on an interactable control selects it; switching `interactable` off drops the
// selection. `Click()` and `Drag()` go through the event system as a touch would: what lies on top at the
// point gets the press, so a covered or non-interactable control does nothing.
//
// Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector2.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace Engine {

class RectTransform;

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

    bool interactable() const { return interactable_; }
    void SetInteractable(bool on);
    // Own flag and control groups; false when the component is not active and enabled.
    bool IsInteractable() const;
    SelectionState currentSelectionState() const;

    // The graphic that shows the control's state (an image of it, usually).
    const Handle<Graphic>& targetGraphic() const { return targetGraphic_; }
    void SetTargetGraphic(const Handle<Graphic>& graphic) { targetGraphic_ = graphic; }

    RectTransform* rectTransform() const;
    // The screen point at a fraction of the control's rectangle ((0.5, 0.5): its centre).
    Vector2 ScreenPoint(const Vector2& normalized = Vector2(0.5f, 0.5f)) const;

    // ---- The programmatic user ----
    // A tap at the control's centre; whether this control took the press.
    bool Click();
    // A press at `from`, `steps` moves to `to`, a release there (screen points).
    void Drag(const Vector2& from, const Vector2& to, int steps = 4);

    // ---- Pointer and selection steps (subclasses extend them) ----
    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;
    void OnSelect(BaseEventData& eventData) override;
    void OnDeselect(BaseEventData& eventData) override;

    void OnDisable() override;

protected:
    // True for a left-button press on an active and interactable control.
    bool MayPress(const PointerEventData& eventData) const;
    bool isPointerInside() const { return pointerInside_; }
    bool isPointerDown() const { return pointerDown_; }
    bool hasSelection() const { return hasSelection_; }

private:
    bool interactable_ = true;
    bool pointerInside_ = false;
    bool pointerDown_ = false;
    bool hasSelection_ = false;
    Handle<Graphic> targetGraphic_;
};

}  // namespace Engine
