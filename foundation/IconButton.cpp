/*
 * Extends the engine button's handlers: each one lets the base class handle the event, then
 * recolours whichever of the two parts exists.
 */
#include "foundation/IconButton.h"

namespace Tavrisk {

void IconButton::SetColours(const Engine::Color& colour) {
    if (Engine::Image* icon = iconImage.Get())
        icon->SetColor(colour);
    if (Engine::Text* label = buttonText.Get())
        label->SetColor(colour);
}

void IconButton::OnCreate() {
    Button::OnCreate();
    SetColours(defaultColour);
}

void IconButton::OnPointerEnter(Engine::PointerEventData& eventData) {
    // The base call must come first: the state tested below is the one it leaves, so a button it
    // did not highlight keeps its tint.
    Button::OnPointerEnter(eventData);
    if (currentSelectionState() == SelectionState::Highlighted)
        SetColours(activeColour);
}

void IconButton::OnPointerExit(Engine::PointerEventData& eventData) {
    Button::OnPointerExit(eventData);
    if (currentSelectionState() == SelectionState::Normal)
        SetColours(defaultColour);
}

void IconButton::OnSelect(Engine::BaseEventData& eventData) {
    Button::OnSelect(eventData);
    OnDeselect(eventData);
}

void IconButton::OnDeselect(Engine::BaseEventData& eventData) {
    Button::OnDeselect(eventData);
    SetColours(defaultColour);
}

}  // namespace Tavrisk
