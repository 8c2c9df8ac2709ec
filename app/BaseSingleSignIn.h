// BaseSingleSignIn: one single sign-on through the federated sign-in service, made for one press of a
// button; it yields the service's identity token of the signed-in user.
//
// The provider sign-in asks for `scopes` ("email", then the subclass's own); its completion step runs on a
// worker when the service has finished: cancelled (or a failure whose text says the user cancelled the web
// operation) fails with SingleSignInException 499, any other failure with 400 ("Sign In Error: " and the
// service's text), a success keeps the user, whose identity token (not forcibly refreshed) is the answer.
//
// Made and run on the main thread.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/async/Task.h"
#include "engine/platform/FederatedSignIn.h"
#include "foundation/EnumHelper.h"

namespace Tavrisk {

class BaseSingleSignIn {
public:
    // The service's provider identifiers that are not the service's own (member texts).
    enum class ProviderIDs : int { APPLE = 0 };

    virtual ~BaseSingleSignIn() = default;

    virtual Engine::Task<std::string> SignIn();

    // The federated service's default instance, taken when the object is made.
    std::shared_ptr<Engine::FederatedSignIn> authenticator;
    std::vector<std::string> scopes{"email"};

protected:
    explicit BaseSingleSignIn(std::span<const char* const> additionalScopeTags);
    // The service's identifier of the provider.
    virtual std::string GetSignInID() const = 0;

private:
    static Engine::Task<> CompleteSignIn(Engine::Task<Engine::FederatedSignInResult> signIn,
                                         std::shared_ptr<std::shared_ptr<const Engine::FederatedUser>> user);

    static constexpr EnumHelper::Member<ProviderIDs> kProviderIds[] = {
        {ProviderIDs::APPLE, "APPLE", "apple.com"}};
    friend constexpr std::span<const EnumHelper::Member<ProviderIDs>> EnumMembers(ProviderIDs) {
        return kProviderIds;
    }
};

}  // namespace Tavrisk
