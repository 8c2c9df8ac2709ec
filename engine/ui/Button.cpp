/*
 * Lets left clicks and submit events, but no other mouse button, invoke onClick_ while the button
 * is interactable.
 */
#include "engine/ui/Button.h"

namespace Engine {

void Button::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left)
        return;
    Press();
}

void Button::OnSubmit(BaseEventData& eventData) {
    (void)eventData;
    Press();
}

void Button::Press() {
    if (!IsInteractable())
        return;
    onClick_.Invoke();
}

}  // namespace Engine
