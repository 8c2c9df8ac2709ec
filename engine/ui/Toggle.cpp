/*
 * Keeps an on/off flag and the alpha of a graphic in step: clicks and submits pass through Set(),
 * which stores, redraws and then notifies, while enabling the toggle or replacing its graphic only
 * redraws.
 */
#include "engine/ui/Toggle.h"

namespace Engine {

void Toggle::SetGraphic(const Handle<Graphic>& graphic) {
    graphic_ = graphic;
    ShowGraphic();
}

void Toggle::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left || !IsInteractable())
        return;
    SetIsOn(!isOn_);
}

void Toggle::OnSubmit(BaseEventData& eventData) {
    (void)eventData;
    if (IsInteractable())
        SetIsOn(!isOn_);
}

void Toggle::OnEnable() {
    ShowGraphic();
}

void Toggle::Set(bool on, bool notify) {
    // This also stops a listener that sets the same state again from recursing.
    if (on == isOn_)
        return;
    isOn_ = on;
    ShowGraphic();
    if (notify)
        onValueChanged_.Invoke(isOn_);
}

void Toggle::ShowGraphic() {
    if (Graphic* g = graphic_.Get())
        g->CrossFadeAlpha(isOn_ ? 1.0f : 0.0f, 0.0f, true);
}

}  // namespace Engine
