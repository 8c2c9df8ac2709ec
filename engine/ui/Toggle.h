// Toggle: a selectable switch. A click flips `isOn`; `onValueChanged` is raised with the new value only when
// it changes, after it is stored. The check graphic (`graphic`) is shown while on and hidden while off (its
// renderer alpha). Main thread only.
#pragma once

#include "engine/core/Event.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace Engine {

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    bool isOn() const { return isOn_; }
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }
    Event<bool>& onValueChanged() { return onValueChanged_; }

    const Handle<Graphic>& graphic() const { return graphic_; }
    void SetGraphic(const Handle<Graphic>& graphic);

    void OnPointerClick(PointerEventData& eventData) override;
    // Enter flips it as a click does.
    void OnSubmit(BaseEventData& eventData) override;
    void OnEnable() override;

private:
    void Set(bool on, bool notify);
    void ShowGraphic();

    bool isOn_ = false;
    Handle<Graphic> graphic_;
    Event<bool> onValueChanged_;
};

}  // namespace Engine
