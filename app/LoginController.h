// LoginController: the sign-in form, the first sub-page of the sign-in page: e-mail and password, the
// remember-me switch, the sign-in button and the password-visibility control.
//
// Login() signs in with e-mail and password: inputs off, "Logging in...", the local checks (read from the
// flags that CheckValidEmail and CheckValidPassword last wrote, in the order empty e-mail, empty password,
// invalid e-mail), the AccessToken call through the call wrapper, the tokens and the user record stored in
// UserAccount (ProcessUser), remember-me applied; then inputs back, the loading window closed and, on
// success only, LoginEvents::OnLoggedIn. A 204 hands over to the second-factor screen through
// LoginEvents::OnMfaRequested with the masked phone number. Remember-me keeps the e-mail and password
// encrypted for this device in stored preferences; tokens are never stored, so nothing signs in by itself.
//
// The second-factor and single-sign-on screens reuse AttemptLogin, LoginExceptionHandling, ProcessUser and
// email(). Main thread only; every await continues there.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Button.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "foundation/CustomInputField.h"
#include "foundation/EnumHelper.h"
#include "service/core/ApiException.h"
#include "service/records/DateTime.h"
#include "service/records/TokenProvider.h"

namespace Tavrisk {

class LoginController : public Engine::Component {
public:
    // The sub-pages of the sign-in page.
    enum class Pages : std::int32_t {
        LOGIN = 0,
        FORGOT_PASSWORD = 1,
        MFA_REQUEST = 2,
        MFA_APP = 3,
        MFA_SMS = 4
    };
    // The stored-preference keys (member texts).
    enum class LoginDataKeys : std::int32_t { REMEMBER_ME = 0, EMAIL = 1, PASSWORD = 2 };
    // The response headers the screen reads (member texts).
    enum class LoginApiHeaders : std::int32_t { MASKED_PHONE = 0, ACCESS_ATTEMPTS = 1 };

    // A sign-in step that failed with a text for the user: its message is a message-table body.
    class LoginException : public std::runtime_error {
    public:
        explicit LoginException(const std::string& message) : std::runtime_error(message) {}
    };

    // ---- Set in the scene ----
    Engine::Handle<CustomInputField> emailInput;
    Engine::Handle<CustomInputField> passwordInput;
    Engine::Handle<Engine::Toggle> rememberMe;
    Engine::Handle<Engine::Button> loginButton;
    // The label that draws the password input's text.
    Engine::Handle<Engine::Text> passwordTextDisplay;
    std::shared_ptr<Engine::Font> defaultFont;
    std::shared_ptr<Engine::Font> hiddenFont;

    // The e-mail captured when the service asked for a second factor.
    const std::string& email() const { return email_; }

    void OnStart() override;

    // The sign-in button.
    Engine::Task<> Login();
    // The checks, the sign-in request and the storing; true once signed in, every other outcome a failure.
    Engine::Task<bool> AttemptLogin(std::optional<std::string> token = std::nullopt,
                                    TokenProvider provider = TokenProvider::_0);
    // What a refused sign-in shows (400), or the hand-over to the second factor (204).
    void LoginExceptionHandling(const ApiException<>& exception);
    // Stores the tokens, then fetches and stores the user record.
    Engine::Task<> ProcessUser(std::optional<std::string> token, std::optional<std::string> refreshToken,
                               DateTime expiryDate);
    void SetRememberMe(bool isRemembering);
    // Masked (the hidden font at size 6) or shown (the default font at size 16).
    void TogglePasswordVisible(bool isHidden);
    void CheckValidEmail();
    void CheckValidPassword();

private:
    void SetInputsInteractable(bool on);

    std::string email_;
    bool _emptyEmail = true;
    bool _invalidEmail = true;
    bool _emptyPassword = true;

    static constexpr EnumHelper::Member<Pages> kPages[] = {
        {Pages::LOGIN, "LOGIN", std::nullopt},
        {Pages::FORGOT_PASSWORD, "FORGOT_PASSWORD", std::nullopt},
        {Pages::MFA_REQUEST, "MFA_REQUEST", std::nullopt},
        {Pages::MFA_APP, "MFA_APP", std::nullopt},
        {Pages::MFA_SMS, "MFA_SMS", std::nullopt},
    };
    static constexpr EnumHelper::Member<LoginDataKeys> kKeys[] = {
        {LoginDataKeys::REMEMBER_ME, "REMEMBER_ME", "RememberMe"},
        {LoginDataKeys::EMAIL, "EMAIL", "Email"},
        {LoginDataKeys::PASSWORD, "PASSWORD", "Password"},
    };
    static constexpr EnumHelper::Member<LoginApiHeaders> kHeaders[] = {
        {LoginApiHeaders::MASKED_PHONE, "MASKED_PHONE", "phone_mask"},
        {LoginApiHeaders::ACCESS_ATTEMPTS, "ACCESS_ATTEMPTS", "access_attempts"},
    };
    friend constexpr std::span<const EnumHelper::Member<Pages>> EnumMembers(Pages) { return kPages; }
    friend constexpr std::span<const EnumHelper::Member<LoginDataKeys>> EnumMembers(LoginDataKeys) {
        return kKeys;
    }
    friend constexpr std::span<const EnumHelper::Member<LoginApiHeaders>> EnumMembers(LoginApiHeaders) {
        return kHeaders;
    }
};

// The first value of the response header `name` (exact name first, then any case), or none.
std::optional<std::string> FirstHeaderValue(const std::optional<HeaderMap>& headers, std::string_view name);

}  // namespace Tavrisk
