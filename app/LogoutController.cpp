/*
 * Asks before logging out and, on consent, brings back the sign-in form, ends the session and
 * announces it, in that order.
 */
#include "app/LogoutController.h"

#include <string>

#include "app/LoginController.h"
#include "app/MainPageController.h"
#include "foundation/LoginEvents.h"
#include "foundation/LoginMessages.h"
#include "foundation/PopupMessage.h"
#include "service/core/UserAccount.h"

namespace Tavrisk {

// Without a popup host this returns an empty handle and nothing is logged out, because here only
// the window's onAccept leads to ConfirmLogout.
Engine::Handle<PopupMessageWindow> LogoutController::Logout() {
    PopupMessage* popups = PopupMessage::Message().Get();
    if (!popups) {
        return {};
    }
    using Messages::LoginMessages;
    Engine::Handle<PopupMessageWindow> window = popups->CreateMessageResponse(
        std::string(LoginMessages::Bodies.at(LoginMessages::Headers::LOGOUT_CONFIRMATION)), "No", "Yes",
        false);
    if (window) {
        window->onAccept.AddListener([] { ConfirmLogout(); });
    }
    return window;
}

void LogoutController::ConfirmLogout() {
    auto& registry = MainPageController::subPageControllers();
    if (const auto it = registry.find(MainPageController::MainPage::LOGIN);
        it != registry.end() && it->second) {
        // The form is selected first, so the sign-in page does not come into view on a leftover
        // second-factor sub-page.
        it->second->FocusWithoutTransition(static_cast<std::int32_t>(LoginController::Pages::LOGIN), true);
    }
    if (MainPageController* pages = MainPageController::Instance().Get()) {
        pages->FocusPage(MainPageController::MainPage::LOGIN, true);
    }
    UserAccount::SignOut();
    // SignOut tells no one; the record's listeners learn here that it is gone.
    UserAccount::SetUserData(nullptr);
    // Raised last, so listeners find the session already cleared.
    LoginEvents::OnLogout().Invoke();
}

}  // namespace Tavrisk
