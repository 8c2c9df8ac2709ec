/*
 * Signs the user in with e-mail and password and keeps the form in step with the remembered fields
 * in stored preferences. Login wraps AttemptLogin in the loading window and turns its exceptions
 * into a message, a second-factor hand-over or a log line. AttemptLogin shows nothing itself, so
 * other screens can reuse it with their own handling; on success it passes the tokens to
 * ProcessUser and only then applies remember-me. The local checks trust three flags, not the input
 * texts, so the flags must be brought up to date after an edit. Coroutines that use members after
 * an await go through a handle, as the component may be gone.
 */
#include "app/LoginController.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <exception>
#include <utility>

#include "app/detail/FailureText.h"
#include "engine/core/Log.h"
#include "engine/platform/Preferences.h"
#include "foundation/ApiMessages.h"
#include "foundation/EmailValidator.h"
#include "foundation/LoginEvents.h"
#include "foundation/LoginMessages.h"
#include "foundation/PopupMessage.h"
#include "service/access/ApiWrapper.h"
#include "service/access/UserApiController.h"
#include "service/core/Encryption.h"
#include "service/core/UserAccount.h"

namespace Tavrisk {
namespace {

using Messages::ApiMessages;
using Messages::LoginMessages;

// The preference name comes from the text in kKeys, so changing a text there orphans values
// already stored on devices.
std::string Key(LoginController::LoginDataKeys key) {
    return EnumHelper::ToEnumString(key);
}

std::string Body(LoginMessages::Headers header) {
    return std::string(LoginMessages::Bodies.at(header));
}

// An empty text counts as blank, since all_of is true for an empty range. The unsigned char
// parameter keeps isspace defined for bytes above 127.
bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// Without a popup host the message is dropped silently.
void ShowMessage(const std::string& body) {
    if (PopupMessage* popups = PopupMessage::Message().Get()) {
        popups->CreateMessage(body, "Close", true);
    }
}

// The restored clear text of a remembered field, or none when it cannot be read on this device (the device
// identifier changed, or the stored text was damaged): the field then stays empty.
std::optional<std::string> Remembered(LoginController::LoginDataKeys key) {
    const std::string name = Key(key);
    // A missing key is the normal case and returns quietly; only a stored text that fails to
    // decrypt is logged, by its name and not its content.
    if (!Engine::Preferences::HasKey(name)) {
        return std::nullopt;
    }
    try {
        return Encryption::Decrypt(Engine::Preferences::GetString(name));
    } catch (const std::exception&) {
        Engine::Log::Write("LoginController: the remembered " + name + " cannot be read on this device");
        return std::nullopt;
    }
}

}  // namespace

// A header that is present but has no values gives none, just like an absent one, while a first
// value that is an empty string is returned as it stands.
std::optional<std::string> FirstHeaderValue(const std::optional<HeaderMap>& headers, std::string_view name) {
    if (!headers) {
        return std::nullopt;
    }
    const auto same = [name](const std::string& key) {
        // The four-iterator form also compares lengths, so a key that merely begins with the name
        // does not match.
        return std::equal(key.begin(), key.end(), name.begin(), name.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
    };
    auto it = headers->find(std::string(name));
    if (it == headers->end()) {
        // HTTP header names are case-insensitive, so "Phone_Mask" has to be found for "phone_mask"
        // when the exact lookup misses.
        it = std::find_if(headers->begin(), headers->end(),
                          [&](const auto& entry) { return same(entry.first); });
    }
    if (it == headers->end() || it->second.empty()) {
        return std::nullopt;
    }
    return it->second.front();
}

void LoginController::OnStart() {
    TogglePasswordVisible(true);
    // Only a stored 1 restores the form; an absent key or another number leaves it empty and the
    // flags at their initial true.
    if (!Engine::Preferences::HasKey(Key(LoginDataKeys::REMEMBER_ME)) ||
        Engine::Preferences::GetInt(Key(LoginDataKeys::REMEMBER_ME)) != 1) {
        return;
    }
    if (rememberMe) {
        // Set without notifying, so restoring the switch does not run its change listeners as if
        // the user had tapped it.
        rememberMe->SetIsOnWithoutNotify(true);
    }
    if (std::optional<std::string> text = Remembered(LoginDataKeys::EMAIL); text && emailInput) {
        emailInput->SetText(*text);
        // The flags start as true, so a restored address has to clear them here or the next Login
        // would refuse it as empty. The validator is not run on the restored text.
        _emptyEmail = false;
        _invalidEmail = false;
    }
    // The fields are restored independently: an unreadable e-mail does not stop the password from
    // being filled in, or the other way round.
    if (std::optional<std::string> text = Remembered(LoginDataKeys::PASSWORD); text && passwordInput) {
        passwordInput->SetText(*text);
        _emptyPassword = false;
    }
}

void LoginController::SetInputsInteractable(bool on) {
    if (loginButton) {
        loginButton->SetInteractable(on);
    }
    if (passwordInput) {
        passwordInput->SetInteractable(on);
    }
    if (emailInput) {
        emailInput->SetInteractable(on);
    }
}

// The steps after the try block run for success and for the handled failures alike, so the inputs
// and the loading window are restored in both cases.
Engine::Task<> LoginController::Login() {
    Engine::Handle<LoginController> self = GetHandle<LoginController>();
    SetInputsInteractable(false);
    Engine::Handle<LoadingPopupScreen> loading;
    if (PopupMessage* popups = PopupMessage::Message().Get()) {
        loading = popups->CreateLoadingMessage(EnumHelper::ToEnumString(LoginMessages::Headers::LOGIN));
    }
    bool signedIn = false;
    try {
        signedIn = co_await AttemptLogin(std::nullopt, TokenProvider::_0);
    } catch (const ApiException<>& e) {
        // The request may outlive the form, and this handler reads its inputs, so it runs only
        // while the component exists.
        if (self) {
            self->LoginExceptionHandling(e);
        }
    } catch (const LoginException& e) {
        // LoginException derives from std::runtime_error, so this handler must stand before the
        // std::exception one; otherwise its text would be logged instead of shown.
        ShowMessage(e.what());
    } catch (const std::exception& e) {
        Engine::Log::Write(std::string("LoginController: the sign-in failed: ") + Detail::FailureText(e));
    }
    if (self) {
        self->SetInputsInteractable(true);
    }
    // The window's handle lives in the coroutine, not in the component, so the window is closed
    // even when the form was destroyed during the request.
    if (LoadingPopupScreen* window = loading.Get()) {
        window->Finish();
    }
    // Raised last, so listeners find the inputs restored and the loading window already told to
    // finish.
    if (signedIn) {
        LoginEvents::OnLoggedIn().Invoke();
    }
}

// The plain sign-in passes no token and provider _0; the second-factor screen passes the typed
// code with _1 or _2. The checks throw before a request is sent, and an empty address is reported
// as empty although it may also be flagged invalid.
Engine::Task<bool> LoginController::AttemptLogin(std::optional<std::string> token, TokenProvider provider) {
    if (_emptyEmail) {
        throw LoginException(Body(LoginMessages::Headers::EMPTY_EMAIL));
    }
    if (_emptyPassword) {
        throw LoginException(Body(LoginMessages::Headers::EMPTY_PASSWORD));
    }
    if (_invalidEmail) {
        throw LoginException(Body(LoginMessages::Headers::INVALID_CREDENTIALS));
    }
    Engine::Handle<LoginController> self = GetHandle<LoginController>();
    // Named arguments: GCC 12 mishandles temporaries made inside a co_await expression.
    const std::optional<std::string> userEmail = emailInput ? emailInput->text() : std::string();
    const std::optional<std::string> password = passwordInput ? passwordInput->text() : std::string();
    const auto answer = co_await UserApiController::GetUserLoginAsync(userEmail, password, token, provider);
    const std::shared_ptr<GeneratedAccessToken>& tokens = answer.Result();
    // An answer without a usable access token is treated as a failure before anything reaches
    // UserAccount.
    if (!tokens || !tokens->AccessToken || IsBlank(*tokens->AccessToken)) {
        throw LoginException(std::string(ApiMessages::Bodies.at(ApiMessages::Headers::NO_MESSAGE)));
    }
    // With the form gone, the received tokens are dropped unstored and the caller sees no sign-in.
    if (!self) {
        co_return false;
    }
    const DateTime expiry = ApiWrapper::GetTokenExpiryDate(tokens->ExpiresIn);
    co_await self->ProcessUser(tokens->AccessToken, tokens->RefreshToken, expiry);
    // ProcessUser awaited too, so the earlier check no longer proves that the component exists.
    if (!self) {
        co_return false;
    }
    // Reached only after the user record was stored, so a refused sign-in leaves the remembered
    // values as they were.
    self->SetRememberMe(self->rememberMe && self->rememberMe->isOn());
    co_return true;
}

void LoginController::LoginExceptionHandling(const ApiException<>& exception) {
    switch (exception.ErrorCode()) {
        case 400: {
            std::string body = Body(LoginMessages::Headers::INVALID_CREDENTIALS);
            const auto attempts = FirstHeaderValue(
                exception.Headers(), EnumHelper::ToEnumString(LoginApiHeaders::ACCESS_ATTEMPTS));
            // Zero stands for an unknown count and selects the general message.
            std::int32_t count = 0;
            if (attempts) {
                const char* end = attempts->data() + attempts->size();
                const auto parsed = std::from_chars(attempts->data(), end, count);
                // The whole value must be a number. "3" gives 3, but "3x" parses 3 and stops
                // before the end, so it is reset to 0.
                if (parsed.ec != std::errc() || parsed.ptr != end) {
                    count = 0;
                }
            }
            // A count of 3 announces one attempt left and 4 announces none; every other count, 5
            // included, keeps the invalid-credentials text.
            if (count == 3) {
                body = Body(LoginMessages::Headers::ONE_ATTEMPT_LEFT);
            } else if (count == 4) {
                body = Body(LoginMessages::Headers::NO_ATTEMPT_LEFT);
            }
            ShowMessage(body);
            break;
        }
        case 204:
            // Captured before the event, because the second-factor screen later reads email() to
            // choose where the SMS code goes.
            email_ = emailInput ? emailInput->text() : std::string();
            LoginEvents::OnMfaRequested().Invoke(
                FirstHeaderValue(exception.Headers(), EnumHelper::ToEnumString(LoginApiHeaders::MASKED_PHONE))
                    .value_or(std::string()));
            break;
        default:
            break;
    }
}

Engine::Task<> LoginController::ProcessUser(std::optional<std::string> token,
                                            std::optional<std::string> refreshToken, DateTime expiryDate) {
    // GetUserDataAsync takes no token argument, so the session is stored before the call. After
    // the await only UserAccount is touched, not this component, so no handle check is needed.
    UserAccount::SetUserAccessToken(std::move(token));
    UserAccount::RefreshToken() = std::move(refreshToken);
    UserAccount::ExpiryDate() = expiryDate;
    const auto answer = co_await UserApiController::GetUserDataAsync();
    UserAccount::SetUserData(answer.Result());
}

void LoginController::SetRememberMe(bool isRemembering) {
    if (isRemembering) {
        Engine::Preferences::SetInt(Key(LoginDataKeys::REMEMBER_ME), 1);
        Engine::Preferences::SetString(Key(LoginDataKeys::EMAIL),
                                       Encryption::Encrypt(emailInput ? emailInput->text() : std::string()));
        Engine::Preferences::SetString(
            Key(LoginDataKeys::PASSWORD),
            Encryption::Encrypt(passwordInput ? passwordInput->text() : std::string()));
        return;
    }
    // Forgetting also empties the visible form, so the password does not stay in it after the
    // sign-in.
    if (emailInput) {
        emailInput->SetText("");
    }
    if (passwordInput) {
        passwordInput->SetText("");
    }
    Engine::Preferences::SetInt(Key(LoginDataKeys::REMEMBER_ME), 0);
    Engine::Preferences::DeleteKey(Key(LoginDataKeys::REMEMBER_ME));
    Engine::Preferences::DeleteKey(Key(LoginDataKeys::EMAIL));
    Engine::Preferences::DeleteKey(Key(LoginDataKeys::PASSWORD));
}

// The argument says whether to hide: true masks the password, although the method's name suggests
// the opposite.
void LoginController::TogglePasswordVisible(bool isHidden) {
    if (passwordTextDisplay) {
        passwordTextDisplay->SetFont(isHidden ? hiddenFont : defaultFont);
        passwordTextDisplay->SetFontSize(isHidden ? 6 : 16);
    }
    if (passwordInput) {
        // Our fonts draw every character, so the field itself masks the text while it is hidden.
        passwordInput->SetContentType(isHidden ? Engine::InputField::ContentType::Password
                                               : Engine::InputField::ContentType::Standard);
        // Redraws text that is already in the field, which would otherwise keep its previous look
        // until the next edit.
        passwordInput->ForceLabelUpdate();
    }
}

// A missing input is checked as an empty text. Both flags are rewritten together, so neither keeps
// a result from an earlier address.
void LoginController::CheckValidEmail() {
    const auto check = Tools::EmailValidator::CheckEmail(emailInput ? emailInput->text() : std::string());
    _emptyEmail = check.isEmpty;
    _invalidEmail = !check.isValid;
}

// A password made only of spaces counts as empty; no other rule is applied to it here.
void LoginController::CheckValidPassword() {
    _emptyPassword = !passwordInput || IsBlank(passwordInput->text());
}

}  // namespace Tavrisk
