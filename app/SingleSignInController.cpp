/*
 * Runs a provider's sign-in in two stages: the private SignIn obtains an identity token and owns
 * the loading window, the Apple manager switch and the error handling, while the public one trades
 * the token for service tokens and stores them. Failures of the second stage travel as exceptions
 * into the first, so its closing steps run in either case.
 */
#include "app/SingleSignInController.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "app/AppleSingleSignIn.h"
#include "app/BaseSingleSignIn.h"
#include "app/GoogleSingleSignIn.h"
#include "app/MicrosoftSingleSignIn.h"
#include "app/detail/FailureText.h"
#include "engine/core/Log.h"
#include "foundation/LoginEvents.h"
#include "foundation/PopupMessage.h"
#include "foundation/SingleSignInMessages.h"
#include "service/access/ApiWrapper.h"
#include "service/access/UserApiController.h"
#include "service/core/ApiException.h"

namespace Tavrisk {
namespace {

using Messages::SingleSignInMessages;

void ShowMessage(const std::string& body) {
    if (PopupMessage* popups = PopupMessage::Message().Get()) {
        popups->CreateMessage(body, "Close", true);
    }
}

}  // namespace

Engine::Task<> SingleSignInController::GoogleSignIn() {
    return SignIn(std::make_shared<GoogleSingleSignIn>());
}

Engine::Task<> SingleSignInController::MicrosoftSignIn() {
    return SignIn(std::make_shared<MicrosoftSingleSignIn>());
}

Engine::Task<> SingleSignInController::AppleSignIn() {
    return SignIn(std::make_shared<AppleSingleSignIn>());
}

// Takes the shared pointer by value, so the coroutine keeps the sign-in object alive while it
// waits.
Engine::Task<> SingleSignInController::SignIn(std::shared_ptr<BaseSingleSignIn> singleSignIn) {
    Engine::Handle<SingleSignInController> self = GetHandle<SingleSignInController>();
    Engine::Handle<LoadingPopupScreen> loading;
    if (PopupMessage* popups = PopupMessage::Message().Get()) {
        loading =
            popups->CreateLoadingMessage(EnumHelper::ToEnumString(SingleSignInMessages::Headers::SIGNING_IN));
    }
    if (appleAuthManager) {
        appleAuthManager->SetEnabled(true);
    }
    // The exchange gets the same provider text whichever button was pressed.
    const std::string provider = EnumHelper::ToEnumString(Providers::FIREBASE);
    try {
        const std::string token = co_await singleSignIn->SignIn();
        // The screen can be destroyed while the user is at the provider. The throw lands in the
        // last handler below, which logs it, and the loading window still closes.
        if (!self) {
            throw std::logic_error("the single-sign-on screen is gone");
        }
        co_await self->SignIn(provider, token);
    } catch (const SingleSignInException& e) {
        if (e.errorCode == 400) {
            ShowMessage(
                std::string(SingleSignInMessages::Bodies.at(SingleSignInMessages::Headers::SIGN_IN_FAULTED)));
        }
    } catch (const ApiException<>& e) {
        if (e.ErrorCode() == 400) {
            ShowMessage(EnumHelper::ToEnumString(SingleSignInMessages::Headers::NO_USER) + "\n" +
                        std::string(SingleSignInMessages::Bodies.at(SingleSignInMessages::Headers::NO_USER)));
        }
    } catch (const std::exception& e) {
        Engine::Log::Write("SingleSignInController: the sign-in failed: " + Detail::FailureText(e));
    }
    // Placed after the handlers, so success and caught failures both reach it. The screen is
    // checked again because it may have gone during the exchange.
    if (self && self->appleAuthManager) {
        self->appleAuthManager->SetEnabled(false);
    }
    // The window is held by a local handle, so it closes even when the screen no longer exists.
    if (LoadingPopupScreen* window = loading.Get()) {
        window->Finish();
    }
}

Engine::Task<> SingleSignInController::SignIn(std::string provider, std::string token) {
    // Copied before the first wait, so that the rest of the coroutine does not touch the
    // component.
    Engine::Handle<LoginController> login = loginController;
    const std::optional<std::string> providerText = std::move(provider);
    const std::optional<std::string> tokenText = std::move(token);
    const auto answer = co_await UserApiController::GetUserSSOLoginAsync(providerText, tokenText);
    const std::shared_ptr<GeneratedAccessToken>& tokens = answer.Result();
    // An answer without tokens stops here, before anything is stored or announced.
    if (!tokens) {
        throw std::runtime_error("the single sign-on answer carries no tokens");
    }
    if (!login) {
        throw std::logic_error("the single-sign-on screen has no sign-in screen");
    }
    const DateTime expiry = ApiWrapper::GetTokenExpiryDate(tokens->ExpiresIn);
    co_await login->ProcessUser(tokens->AccessToken, tokens->RefreshToken, expiry);
    // Raised only after ProcessUser has completed; if that throws, listeners hear nothing.
    LoginEvents::OnLoggedIn().Invoke();
}

}  // namespace Tavrisk
