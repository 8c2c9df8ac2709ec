/*
 * Carries a sign-in through its second factor, with a code from an SMS or an authenticator app.
 * LoginController raises OnMfaRequested on a 204, which opens the choice page; the two
 * verification starters lead on to the code pages. Both submit methods end in AttemptMFALogin,
 * which repeats the whole sign-in through LoginController with the code added, so the login form
 * must still hold the e-mail and password. _previousEmail records the address last sent a code
 * and, together with the countdown, holds back repeated messages.
 */
#include "app/MFAController.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "app/MainPageController.h"
#include "app/detail/FailureText.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "foundation/BrenmoorMath.h"
#include "foundation/LoginEvents.h"
#include "foundation/MfaMessages.h"
#include "foundation/PopupMessage.h"
#include "service/access/MFAApiController.h"

namespace Tavrisk {
namespace {

using Pages = LoginController::Pages;

Engine::Handle<LoadingPopupScreen> OpenLoading(const std::string& text) {
    PopupMessage* popups = PopupMessage::Message().Get();
    return popups ? popups->CreateLoadingMessage(text) : Engine::Handle<LoadingPopupScreen>{};
}

void Close(const Engine::Handle<LoadingPopupScreen>& loading) {
    if (LoadingPopupScreen* window = loading.Get()) {
        window->Finish();
    }
}

// Null when the sign-in page is not registered or no longer exists. The bare pointer is for
// immediate use and must not be kept across an await.
SubPageController* LoginPage() {
    auto& registry = MainPageController::subPageControllers();
    const auto it = registry.find(MainPageController::MainPage::LOGIN);
    return it == registry.end() ? nullptr : it->second.Get();
}

void Focus(Pages page) {
    if (SubPageController* pages = LoginPage()) {
        pages->FocusPage(static_cast<std::int32_t>(page));
    }
}

}  // namespace

void MFAController::OnStart() {
    mfaListener_ = LoginEvents::OnMfaRequested().AddListener(
        [this](const std::string& maskedNumber) { InitialiseMfaRequest(maskedNumber); });
}

void MFAController::OnDestroy() {
    // The listener captures a bare this, so leaving it registered would let a later event call
    // into a destroyed component.
    LoginEvents::OnMfaRequested().RemoveListener(mfaListener_);
}

void MFAController::InitialiseMfaRequest(const std::string& maskedNumber) {
    // An empty text counts as blank too, so the empty string LoginController sends when the header
    // is missing shows the starred placeholder.
    const bool blank = std::all_of(maskedNumber.begin(), maskedNumber.end(),
                                   [](unsigned char c) { return std::isspace(c) != 0; });
    const std::string prompt =
        std::string(Messages::MfaMessages::Bodies.at(Messages::MfaMessages::Headers::SMS_PROMPT)) + " " +
        (blank ? std::string("**** *** ***") : maskedNumber);
    if (maskedNumberDisplay) {
        maskedNumberDisplay->SetText(prompt);
    }
    Focus(Pages::MFA_REQUEST);
}

void MFAController::InitialiseAuthenticatorVerification() {
    if (codeAuthenticatorInput) {
        codeAuthenticatorInput->SetText("");
    }
    Focus(Pages::MFA_APP);
}

// Sends a code only when the address differs from _previousEmail. Choosing SMS again 20 seconds
// after a send therefore just reopens the code page, while after the 60-second countdown it sends
// a new code.
Engine::Task<> MFAController::InitialiseSMSVerification() {
    Engine::Handle<MFAController> self = GetHandle<MFAController>();
    const Engine::Handle<LoadingPopupScreen> loading = OpenLoading(
        std::string(Messages::MfaMessages::Bodies.at(Messages::MfaMessages::Headers::VERIFY_CODE)));
    if (codeSMSInput) {
        codeSMSInput->SetText("");
    }
    const std::string email = loginController ? loginController->email() : std::string();
    bool sent = true;
    if (_previousEmail != email) {
        const std::optional<std::string> before = _previousEmail;
        // Taken before the request, so that a second choice while it runs sends nothing.
        _previousEmail = email;
        try {
            const std::optional<std::string> address = email;
            co_await MFAApiController::SendMultiFactorAuthenicationSMSAsync(address);
        } catch (const std::exception& e) {
            sent = false;
            if (self) {
                // Puts the earlier value back after a failed send, so the user can try again at
                // once instead of being held off by a code that never went out.
                self->_previousEmail = before;
            }
            Engine::Log::Write(std::string("MFAController: the SMS code was not sent: ") +
                               Detail::FailureText(e));
        }
        if (sent && self) {
            // Ends a countdown still running for an earlier address; two at once would both write
            // resendText, and the older one would clear _previousEmail too early.
            self->StopAllRoutines();
            self->StartRoutine(self->ResendCountDown());
        }
    }
    if (sent) {
        SubPageController* pages = LoginPage();
        // A resend from the code page itself finds that page already in focus and does not focus
        // it again.
        if (pages && pages->GetPageIndex() != static_cast<std::int32_t>(Pages::MFA_SMS)) {
            Focus(Pages::MFA_SMS);
        }
    }
    Close(loading);
}

// The provider has to match the kind of code: _2 goes with the SMS input and _1 with the
// authenticator input.
Engine::Task<> MFAController::SMSLogin() {
    return AttemptMFALogin(TokenProvider::_2, codeSMSInput, codeSMSSubmit);
}

Engine::Task<> MFAController::AuthenticatorLogin() {
    return AttemptMFALogin(TokenProvider::_1, codeAuthenticatorInput, codeAuthenticatorSubmit);
}

Engine::Task<> MFAController::AttemptMFALogin(TokenProvider provider,
                                              Engine::Handle<CustomInputField> tokenInput,
                                              Engine::Handle<IconButton> submitButton) {
    // A code must be exactly 6 characters long; with 5 the call ends quietly without a request. A
    // second submit is ignored while one is running.
    if (!tokenInput || tokenInput->textLength() != 6 || _attemptingLogin || !loginController) {
        co_return;
    }
    Engine::Handle<MFAController> self = GetHandle<MFAController>();
    _attemptingLogin = true;
    const Engine::Handle<LoadingPopupScreen> loading = OpenLoading("Verifying Code...");
    ToggleUserInputsInteractable(false, tokenInput, submitButton);
    bool signedIn = false;
    try {
        Engine::Handle<LoginController> login = loginController;
        const std::optional<std::string> code = tokenInput->text();
        signedIn = co_await login->AttemptLogin(code, provider);
        // Checked again because the input may have been destroyed during the await.
        if (tokenInput) {
            tokenInput->SetText("");
        }
    } catch (const ApiException<>& e) {
        if (self && self->loginController) {
            self->loginController->LoginExceptionHandling(e);
        }
        // A refused code leads back to the login form, so the user starts again from the e-mail
        // and password.
        Focus(Pages::LOGIN);
    } catch (const std::exception& e) {
        Engine::Log::Write(std::string("MFAController: the code was not verified: ") +
                           Detail::FailureText(e));
    }
    if (self) {
        self->ToggleUserInputsInteractable(true, tokenInput, submitButton);
    }
    Close(loading);
    if (self) {
        // Reset after success and handled failure alike; left set, it would make the guard at the
        // top turn away every later code.
        self->_attemptingLogin = false;
    }
    if (signedIn) {
        LoginEvents::OnLoggedIn().Invoke();
    }
}

void MFAController::ToggleUserInputsInteractable(bool isInteractable,
                                                 const Engine::Handle<CustomInputField>& inputField,
                                                 const Engine::Handle<IconButton>& submitButton) {
    if (inputField) {
        inputField->SetInteractable(isInteractable);
    }
    if (submitButton) {
        submitButton->SetInteractable(isInteractable);
    }
}

Engine::Routine MFAController::ResendCountDown() {
    float remaining = 60.0f;
    const float end = 0.0f;
    if (resendText) {
        // With the raycast target off, the resend text takes no taps while it counts down.
        resendText->SetColor(resendDisabled);
        resendText->SetRaycastTarget(false);
    }
    while (remaining > end) {
        // Time is taken off before the text is written. A first frame of 0.016 s leaves 59.984,
        // shown as 60s; a last step from 0.010 leaves -0.006, shown as 0s, and ends the loop.
        remaining -= static_cast<float>(Engine::Time::deltaTime());
        if (resendText) {
            resendText->SetText(std::string(ResendMessage) + " - " +
                                std::to_string(BrenmoorMath::Round(remaining)) + "s");
        }
        co_await Engine::NextFrame();
    }
    // Forgetting the address makes the comparison in InitialiseSMSVerification differ again, which
    // is what allows a new code for the same user.
    _previousEmail = std::string();
    if (resendText) {
        resendText->SetText(ResendMessage);
        resendText->SetColor(resendDefault);
        resendText->SetRaycastTarget(true);
    }
}

}  // namespace Tavrisk
