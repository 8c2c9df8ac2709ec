/*
 * Runs one provider sign-in at the federated service and turns its outcome into an identity token
 * or an exception. SignIn starts the request and hands its task to CompleteSignIn, which throws on
 * a cancelled or failed result and on success stores the user in a holder that both coroutines
 * share. SignIn then asks for that user's token. A subclass supplies the provider's identifier and
 * its extra scopes.
 */
#include "app/BaseSingleSignIn.h"

#include "app/SingleSignInController.h"
#include "foundation/SingleSignInMessages.h"

namespace Tavrisk {

using Messages::SingleSignInMessages;
using SingleSignInException = SingleSignInController::SingleSignInException;

BaseSingleSignIn::BaseSingleSignIn(std::span<const char* const> additionalScopeTags)
    : authenticator(Engine::FederatedSignIn::DefaultInstance()) {
    // "email" is already there from the member's initialiser, so an Apple sign-in ends up with
    // "email", "name".
    scopes.insert(scopes.end(), additionalScopeTags.begin(), additionalScopeTags.end());
}

Engine::Task<std::string> BaseSingleSignIn::SignIn() {
    std::shared_ptr<Engine::FederatedSignIn> service = authenticator;
    // CompleteSignIn is static and gets this holder in place of the object. A failed sign-in
    // leaves by an exception at the wait below, so the holder is read only after a success.
    auto user = std::make_shared<std::shared_ptr<const Engine::FederatedUser>>();
    Engine::Task<Engine::FederatedSignInResult> signIn =
        service->SignInWithProviderAsync(GetSignInID(), scopes);
    Engine::Task<> completion = CompleteSignIn(signIn, user);
    co_await completion;
    Engine::Task<std::string> token = service->GetIdTokenAsync(*user, false);
    co_return co_await token;
}

Engine::Task<> BaseSingleSignIn::CompleteSignIn(
    Engine::Task<Engine::FederatedSignInResult> signIn,
    std::shared_ptr<std::shared_ptr<const Engine::FederatedUser>> user) {
    // Runs on the worker that finished the sign-in.
    const Engine::FederatedSignInResult result = co_await signIn.ConfigureAwait(false);
    const std::string cancelled(
        SingleSignInMessages::Bodies.at(SingleSignInMessages::Headers::SIGN_IN_CANCELLED));
    switch (result.status) {
        case Engine::FederatedSignInResult::Status::Cancelled:
            throw SingleSignInException(cancelled, 499);
        case Engine::FederatedSignInResult::Status::Failed:
            // A user's cancelling can also arrive as a failure, and then only this exact sentence
            // tells it apart; other texts give 400.
            if (result.errorText.find("The web operation was canceled by the user.") != std::string::npos) {
                throw SingleSignInException(cancelled, 499);
            }
            throw SingleSignInException(
                EnumHelper::ToEnumString(SingleSignInMessages::Headers::SIGN_IN_FAULTED) + ": " +
                    result.errorText,
                400);
        case Engine::FederatedSignInResult::Status::Succeeded:
            *user = result.user;
            break;
    }
}

}  // namespace Tavrisk
