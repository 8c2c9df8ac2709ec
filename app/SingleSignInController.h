// SingleSignInController: the component behind the Google, Microsoft and Apple sign-in buttons.
//
// Each press makes a fresh sign-in object and runs one sign-in: "Signing in...", the Apple manager
// component on, the sign-in object's identity token, its exchange for the service's tokens with the
// provider "firebase" (GET "/api/Me/SSO" through the call wrapper), the tokens and the user record stored
// through the sign-in screen's ProcessUser, and LoginEvents::OnLoggedIn, raised while "Signing in..." is
// still open. However it ends, the manager component goes off and the loading window closes, in this order.
// A cancelled sign-in shows nothing; a failed one "Something went wrong signing you in..."; an e-mail with no
// account (400 from the exchange) "No User Found" and the registration text on two lines. No remember-me
// and no second factor here.
//
// Main thread only; every await continues there. No guard against a second sign-in while one runs.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "app/LoginController.h"
#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "foundation/EnumHelper.h"

namespace Tavrisk {

class BaseSingleSignIn;

class SingleSignInController : public Engine::Component {
public:
    // The providers' wire texts; only FIREBASE is ever sent.
    enum class Providers : std::int32_t { GOOGLE = 0, APPLE = 1, MICROSOFT = 2, FIREBASE = 3 };

    // The failure of a sign-in object: 499 cancelled by the user, 400 failed. Its message is never shown.
    class SingleSignInException : public std::runtime_error {
    public:
        explicit SingleSignInException(const std::string& message) : std::runtime_error(message) {}
        explicit SingleSignInException(std::int32_t code) : std::runtime_error(""), errorCode(code) {}
        SingleSignInException(const std::string& message, std::int32_t code)
            : std::runtime_error(message), errorCode(code) {}
        std::int32_t errorCode = 0;
    };

    // ---- Set in the scene ----
    Engine::Handle<LoginController> loginController;
    // Switched on for the length of each sign-in.
    Engine::Handle<Engine::Component> appleAuthManager;

    Engine::Task<> GoogleSignIn();
    Engine::Task<> MicrosoftSignIn();
    Engine::Task<> AppleSignIn();
    // The exchange of a federated identity token for the service's tokens; fails with any step's failure.
    Engine::Task<> SignIn(std::string provider, std::string token);

private:
    Engine::Task<> SignIn(std::shared_ptr<BaseSingleSignIn> singleSignIn);

    static constexpr EnumHelper::Member<Providers> kProviders[] = {
        {Providers::GOOGLE, "GOOGLE", "google"},
        {Providers::APPLE, "APPLE", "apple"},
        {Providers::MICROSOFT, "MICROSOFT", "microsoft"},
        {Providers::FIREBASE, "FIREBASE", "firebase"},
    };
    friend constexpr std::span<const EnumHelper::Member<Providers>> EnumMembers(Providers) {
        return kProviders;
    }
};

}  // namespace Tavrisk
