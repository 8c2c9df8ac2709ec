/*
 * Fills a message window's labels and turns button presses into its events. Call Initialise once
 * per window, because each call adds listeners to the buttons and a second would raise onCancel
 * twice per press. The background takes another path: it closes the window directly, without
 * raising either event.
 */
#include "foundation/PopupMessageWindow.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace Tavrisk {
namespace {

bool IsBlank(const std::string& text) {
    // An empty text is blank too, as all_of is true for an empty range.
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

Engine::Text& LabelOf(const Engine::Handle<Engine::Button>& button, const char* which) {
    Engine::Handle<Engine::Text> label = button->sceneObject().GetComponentInChildren<Engine::Text>(true);
    if (!label)
        throw std::logic_error(std::string("PopupMessageWindow: the ") + which + " button has no text label");
    return *label;
}

void Require(const Engine::Handle<Engine::Button>& button, const char* which) {
    if (!button)
        throw std::logic_error(std::string("PopupMessageWindow: the template has no ") + which + " button");
}

}  // namespace

void PopupMessageWindow::Initialise(const std::string& body, const std::string& cancelText,
                                    const std::string& acceptText, bool offToClose) {
    if (!bodyText)
        throw std::logic_error("PopupMessageWindow: the template has no body label");
    Require(cancelButton, "cancel");
    bodyText->SetText(body);

    const Engine::Handle<PopupMessageWindow> self = GetHandle<PopupMessageWindow>();
    LabelOf(cancelButton, "cancel").SetText(cancelText);
    // The listeners capture a handle, so a press arriving after the window is gone does nothing.
    cancelButton->onClick().AddListener([self] {
        if (PopupMessageWindow* window = self.Get())
            window->onCancel.Invoke();
    });

    // Blank text hides the accept button if there is one; only a real accept text makes that
    // button required.
    if (IsBlank(acceptText)) {
        if (acceptButton)
            acceptButton->sceneObject().SetActive(false);
    } else {
        Require(acceptButton, "accept");
        acceptButton->sceneObject().SetActive(true);
        LabelOf(acceptButton, "accept").SetText(acceptText);
        acceptButton->onClick().AddListener([self] {
            if (PopupMessageWindow* window = self.Get())
                window->onAccept.Invoke();
        });
    }

    // Without offToClose the background keeps whatever interactable state the template gave it.
    if (offToClose) {
        Require(backGroundButton, "background");
        backGroundButton->SetInteractable(true);
        backGroundButton->onClick().AddListener([self] {
            if (PopupMessageWindow* window = self.Get())
                window->Close();
        });
    }
}

void PopupMessageWindow::Close() {
    sceneObject().scene().Destroy(sceneObject().GetHandle());
}

}  // namespace Tavrisk
