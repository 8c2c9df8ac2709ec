// IconButton: a button that tints its icon and its label: `activeColour` while the pointer is over it (and
// it is interactable), `defaultColour` otherwise. It never keeps the selected look: a selection is dropped at
// once. Either part may be absent; only what exists is tinted. Fields are set in the scene before the
// button's creation step. Main thread only.
#pragma once

#include "engine/core/Handle.h"
#include "engine/math/Color.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Tavrisk {

class IconButton : public Engine::Button {
public:
    // ---- Set in the scene ----
    Engine::Handle<Engine::Image> iconImage;
    Engine::Handle<Engine::Text> buttonText;
    Engine::Color defaultColour = Engine::Color(1.0f, 1.0f, 1.0f, 1.0f);
    Engine::Color activeColour = Engine::Color(1.0f, 1.0f, 1.0f, 1.0f);

    void OnCreate() override;
    void OnPointerEnter(Engine::PointerEventData& eventData) override;
    void OnPointerExit(Engine::PointerEventData& eventData) override;
    void OnSelect(Engine::BaseEventData& eventData) override;
    void OnDeselect(Engine::BaseEventData& eventData) override;

private:
    void SetColours(const Engine::Color& colour);
};

}  // namespace Tavrisk
