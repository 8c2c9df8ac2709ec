// PopupMessage: the one pop-up component of the app, reached through `PopupMessage::Message()`. Everything
// that tells the user something, asks a yes-or-no question, shows that it is busy or shows progress opens a
// window through it:
//   - CreateMessage: a message window with one button. While a window with the same body is open, that
//     window is returned and no second one opens. Only open windows count: a window closed in any way (its
//     cancel button, its background, destroyed by other code) no longer matches.
//   - CreateMessageResponse: a question window with a cancel and an accept button, never de-duplicated;
//     callers add their action to the window's `onAccept`.
//   - CreateLoadingMessage: a modal loading window with a changing text; closed with its Finish().
//   - CreateProgressMessage: a modal progress window with a bar; closed with FinishProgress(true).
// Windows have no title line. Each is built from its template (`Engine::Prefab`, set in the scene; the
// default templates are in PopupTemplates) as the last child of `messageContainer`, so a later window lies
// above an earlier one. A missing container or template, a template without the window's component, or a
// failure of the window's set-up throws; the half-made window is destroyed first.
//
// The first PopupMessage created becomes `Message()`; one created while that one lives destroys its own
// object and stays unregistered. Static state, reset between tests. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Prefab.h"
#include "engine/core/SceneObject.h"
#include "foundation/LoadingPopupScreen.h"
#include "foundation/PopupMessageWindow.h"
#include "foundation/ProgressBar.h"

namespace Tavrisk {

class PopupMessage : public Engine::Component {
public:
    // The registered instance (empty before one was created, or once it was destroyed).
    static Engine::Handle<PopupMessage> Message();

    // ---- Set in the scene ----
    // The parent of every window.
    Engine::Handle<Engine::SceneObject> messageContainer;
    // Builds an object holding a PopupMessageWindow.
    Engine::Prefab messagePrefab;
    // Builds an object holding a LoadingPopupScreen.
    Engine::Prefab loadingPrefab;
    // Builds an object holding a ProgressBar.
    Engine::Prefab progressPrefab;

    // ---- Windows ----
    Engine::Handle<PopupMessageWindow> CreateMessage(const std::string& body,
                                                     const std::string& cancelText = "Close",
                                                     bool offToClose = true);
    Engine::Handle<PopupMessageWindow> CreateMessageResponse(const std::string& body,
                                                             const std::string& cancelText = "Cancel",
                                                             const std::string& acceptText = "Accept",
                                                             bool offToClose = false);
    Engine::Handle<LoadingPopupScreen> CreateLoadingMessage(const std::string& header);
    // `progress` from 0 to 1.
    Engine::Handle<ProgressBar> CreateProgressMessage(float progress, const std::string& message);

    // The open message windows that take part in de-duplication, in order of creation.
    std::vector<Engine::Handle<PopupMessageWindow>> uniqueMessages() const;

    void OnCreate() override;

private:
    // Builds `prefab` under the container and returns its `T`; destroys it and throws when it has none.
    template <class T>
    Engine::Handle<T> MakeWindow(const Engine::Prefab& prefab, const char* kind);
    void PruneClosed();

    std::vector<Engine::Handle<PopupMessageWindow>> uniqueMessages_;
};

}  // namespace Tavrisk
