/*
 * Checks the address typed in and asks the service to send a password-reset e-mail.
 * CheckValidEmail stores its verdict in two flags; ResetPassword stops with a message if either is
 * set, and otherwise sends the request and reports the outcome in a message window or the log. The
 * check has to run after the last edit, because ResetPassword reads the text again without
 * repeating it.
 */
#include "app/ForgotPassword.h"

#include <exception>
#include <string>

#include "app/detail/FailureText.h"
#include "engine/core/Log.h"
#include "foundation/ApiMessages.h"
#include "foundation/EmailValidator.h"
#include "foundation/ForgotPasswordMessages.h"
#include "foundation/LoginMessages.h"
#include "foundation/PopupMessage.h"
#include "service/access/PasswordManagerApiController.h"
#include "service/core/ApiException.h"
#include "service/core/InitialiseApi.h"

namespace Tavrisk {
namespace {

// Without a PopupMessage the text is dropped silently.
void ShowMessage(std::string_view body) {
    if (PopupMessage* popups = PopupMessage::Message().Get()) {
        popups->CreateMessage(std::string(body), "Close", true);
    }
}

}  // namespace

void ForgotPassword::CheckValidEmail() {
    // A missing input field is checked as an empty text.
    const auto check = Tools::EmailValidator::CheckEmail(emailInput ? emailInput->text() : std::string());
    _emptyEmail = check.isEmpty;
    _invalidEmail = !check.isValid;
}

Engine::Task<> ForgotPassword::ResetPassword() {
    using Messages::LoginMessages;
    // Both flags start out true, so a call before the first check ends here with the empty-address
    // message.
    if (_emptyEmail) {
        ShowMessage(LoginMessages::Bodies.at(LoginMessages::Headers::EMPTY_EMAIL));
        co_return;
    }
    if (_invalidEmail) {
        ShowMessage(LoginMessages::Bodies.at(LoginMessages::Headers::INVALID_EMAIL));
        co_return;
    }
    const std::string key = EnumHelper::ToEnumString(
        InitialiseApi::Development() ? ResetPasswordUrls::DEVELOPMENT : ResetPasswordUrls::PRODUCTION);
    try {
        // Named locals keep both arguments alive in the coroutine until the request is done.
        const std::optional<std::string> email = emailInput ? emailInput->text() : std::string();
        const std::optional<std::string> page = key;
        co_await PasswordManagerApiController::SendForgotPasswordEmail(email, page);
        ShowMessage(Messages::ForgotPasswordMessages::Bodies.at(
            Messages::ForgotPasswordMessages::Headers::SUCCESSFUL_EMAIL_SENT));
    } catch (const ApiException<>&) {
        ShowMessage(Messages::ApiMessages::Bodies.at(Messages::ApiMessages::Headers::GENERIC_API_ERROR));
    } catch (const std::exception& e) {
        Engine::Log::Write(std::string("ForgotPassword: the reset request got no answer: ") +
                           Detail::FailureText(e));
    }
}

}  // namespace Tavrisk
