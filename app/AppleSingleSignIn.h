// AppleSingleSignIn: a single sign-on with an Apple account. On an iPhone it first asks Sign in with Apple
// for Apple's identity token (SignInIosApple) and signs in to the federated service with it and the raw
// nonce; elsewhere it runs the federated service's provider sign-in (scopes "email" and "name").
//
// The Apple answer arrives on a worker; a worker task looks at the answered flag every 100 ms of clock time
// until it is set. A cancelled request (1001) fails with SingleSignInException 499, any other error, and a
// credential that is not an Apple ID credential, with 400. Made and run on the main thread.
#pragma once

#include <string>

#include "app/BaseSingleSignIn.h"
#include "engine/async/Task.h"
#include "engine/platform/AppleSignIn.h"

namespace Tavrisk {

class AppleSingleSignIn : public BaseSingleSignIn {
public:
    AppleSingleSignIn() : BaseSingleSignIn(_additionalScopeTags) {}

    Engine::Task<std::string> SignIn() override;
    virtual Engine::Task<std::string> SignInIosApple();

protected:
    std::string GetSignInID() const override { return EnumHelper::ToEnumString(ProviderIDs::APPLE); }

private:
    static void HandleIAppleError(const std::optional<Engine::AppleAuthorizationError>& error);

    static constexpr const char* _additionalScopeTags[] = {"name"};
};

}  // namespace Tavrisk
