// Button: a selectable that raises `onClick` when a press and release over it make a click, or when
// `Press()` is called; never while it is not interactable. Main thread only.
#pragma once

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace Engine {

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    Event<>& onClick() { return onClick_; }

    void OnPointerClick(PointerEventData& eventData) override;
    void OnSubmit(BaseEventData& eventData) override;
    // Raises onClick when the button is active and interactable (a submit key does the same).
    void Press();

private:
    Event<> onClick_;
};

}  // namespace Engine
