// PopupMessageWindow: the component of a message or question window: the body label, a cancel button, an
// accept button (hidden when the window has no accept text) and the background button behind the window.
//
// The template sets the labels and buttons; `Initialise` fills and wires them. A cancel press raises
// `onCancel`, an accept press `onAccept`; closing the window on either press is the template's business (the
// default templates close it, see PopupTemplates). With `offToClose` a tap on the background closes the
// window. Main thread only.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "foundation/Events.h"

namespace Tavrisk {

class PopupMessageWindow : public Engine::Component {
public:
    // ---- Set in the template ----
    Engine::Handle<Engine::Text> bodyText;
    // Its first text label below it shows the cancel text.
    Engine::Handle<Engine::Button> cancelButton;
    // Its first text label below it shows the accept text.
    Engine::Handle<Engine::Button> acceptButton;
    // The area behind the window; the template decides whether it is interactable at first.
    Engine::Handle<Engine::Button> backGroundButton;

    // ---- Signals ----
    EmptyEvent onAccept;
    EmptyEvent onCancel;

    // Shows `body` and `cancelText`, shows the accept button with `acceptText` unless that is blank (empty or
    // white space only), and with `offToClose` makes the background interactable and closing. Throws
    // std::logic_error when the template lacks a label or button it needs.
    void Initialise(const std::string& body, const std::string& cancelText, const std::string& acceptText,
                    bool offToClose);

    // Destroys the window's object.
    void Close();
};

}  // namespace Tavrisk
