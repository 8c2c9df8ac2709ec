/*
 * Opens the app's pop-up windows on behalf of one registered component. A create call has
 * MakeWindow check the template and build the window under the shared container, then fills it in;
 * if that filling throws, the window is destroyed and the exception passes on. Only plain messages
 * are remembered, as handles that turn empty when a window goes, and the empty ones are dropped at
 * the next CreateMessage.
 */
#include "foundation/PopupMessage.h"

#include <cassert>
#include <stdexcept>

#include "engine/async/Dispatcher.h"
#include "engine/core/Scene.h"
#include "engine/core/StaticState.h"

namespace Tavrisk {
namespace {

Engine::Handle<PopupMessage>& Registered() {
    // The reset is registered once, while the static is first built. It calls Registered() again,
    // so it must not run until that building is over.
    static Engine::Handle<PopupMessage> instance = [] {
        Engine::StaticState::Register([] { Registered() = {}; });
        return Engine::Handle<PopupMessage>{};
    }();
    return instance;
}

}  // namespace

Engine::Handle<PopupMessage> PopupMessage::Message() {
    return Registered();
}

void PopupMessage::OnCreate() {
    Engine::Handle<PopupMessage>& registered = Registered();
    // An empty handle means no holder is alive, so a new component takes over after the old one
    // was destroyed; the same component running this twice changes nothing.
    if (registered && registered.Get() != this) {
        sceneObject().scene().Destroy(sceneObject().GetHandle());
        return;
    }
    registered = GetHandle<PopupMessage>();
}

template <class T>
Engine::Handle<T> PopupMessage::MakeWindow(const Engine::Prefab& prefab, const char* kind) {
    assert(Engine::Dispatcher::IsMainThread());
    if (!messageContainer)
        throw std::logic_error("PopupMessage: no message container is set");
    if (!prefab)
        throw std::logic_error(std::string("PopupMessage: no ") + kind + " template is set");
    Engine::Handle<Engine::SceneObject> made = Engine::Instantiate(prefab, messageContainer);
    if (!made)
        throw std::logic_error(std::string("PopupMessage: the ") + kind + " template built nothing");
    Engine::Handle<T> window = made->GetComponent<T>();
    // The object is already in the scene here, so it has to be destroyed before the throw or an
    // unusable window would stay behind.
    if (!window) {
        made->scene().Destroy(made);
        throw std::logic_error(std::string("PopupMessage: the ") + kind +
                               " template lacks the window's component");
    }
    return window;
}

void PopupMessage::PruneClosed() {
    std::erase_if(uniqueMessages_, [](const Engine::Handle<PopupMessageWindow>& w) { return !w; });
}

Engine::Handle<PopupMessageWindow> PopupMessage::CreateMessage(const std::string& body,
                                                               const std::string& cancelText,
                                                               bool offToClose) {
    // Pruning first lets the loop dereference each handle. A match returns the open window as it
    // is: a second call with the same body but another cancelText or offToClose changes neither.
    PruneClosed();
    for (const auto& window : uniqueMessages_) {
        if (window->bodyText && window->bodyText->text() == body)
            return window;
    }

    Engine::Handle<PopupMessageWindow> window = MakeWindow<PopupMessageWindow>(messagePrefab, "message");
    try {
        window->Initialise(body, cancelText, "", offToClose);
    } catch (...) {
        window->sceneObject().scene().Destroy(window->sceneObject().GetHandle());
        throw;
    }
    // Stored only after Initialise succeeded, so a failed window never enters the list.
    uniqueMessages_.push_back(window);
    const Engine::Handle<PopupMessage> self = GetHandle<PopupMessage>();
    // The listener holds handles, not `this`, so it does nothing once this component is gone. It
    // covers only a cancel; a window closed by its background is dropped by PruneClosed.
    window->onCancel.AddListener([self, window] {
        if (PopupMessage* popups = self.Get())
            std::erase(popups->uniqueMessages_, window);
    });
    return window;
}

Engine::Handle<PopupMessageWindow> PopupMessage::CreateMessageResponse(const std::string& body,
                                                                       const std::string& cancelText,
                                                                       const std::string& acceptText,
                                                                       bool offToClose) {
    Engine::Handle<PopupMessageWindow> window = MakeWindow<PopupMessageWindow>(messagePrefab, "message");
    try {
        window->Initialise(body, cancelText, acceptText, offToClose);
    } catch (...) {
        window->sceneObject().scene().Destroy(window->sceneObject().GetHandle());
        throw;
    }
    return window;
}

Engine::Handle<LoadingPopupScreen> PopupMessage::CreateLoadingMessage(const std::string& header) {
    Engine::Handle<LoadingPopupScreen> screen = MakeWindow<LoadingPopupScreen>(loadingPrefab, "loading");
    try {
        screen->Initialise(header);
    } catch (...) {
        screen->sceneObject().scene().Destroy(screen->sceneObject().GetHandle());
        throw;
    }
    return screen;
}

Engine::Handle<ProgressBar> PopupMessage::CreateProgressMessage(float progress, const std::string& message) {
    Engine::Handle<ProgressBar> bar = MakeWindow<ProgressBar>(progressPrefab, "progress");
    try {
        bar->StartProgress(progress, message);
    } catch (...) {
        bar->sceneObject().scene().Destroy(bar->sceneObject().GetHandle());
        throw;
    }
    return bar;
}

std::vector<Engine::Handle<PopupMessageWindow>> PopupMessage::uniqueMessages() const {
    std::vector<Engine::Handle<PopupMessageWindow>> open;
    // This method is const, so closed windows are left out of the copy rather than pruned.
    for (const auto& window : uniqueMessages_) {
        if (window)
            open.push_back(window);
    }
    return open;
}

}  // namespace Tavrisk
