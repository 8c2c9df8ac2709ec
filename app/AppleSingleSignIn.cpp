/*
 * Signs a user in with an Apple account and yields the federated service's identity token. On an
 * iPhone the request goes to the platform's manager, whose callbacks fill a shared AppleAnswer;
 * the coroutine waits for its flag, turns an error into an exception, then trades the credential
 * for a user and the user for a token. On other platforms the base class's provider sign-in does
 * the work. AppleSignInManager must have started first, or the iPhone path throws
 * std::logic_error.
 */
#include "app/AppleSingleSignIn.h"

#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>

#include "app/AppleSignInManager.h"
#include "app/SingleSignInController.h"
#include "engine/async/Delay.h"
#include "engine/platform/RuntimePlatform.h"
#include "foundation/SingleSignInMessages.h"

namespace Tavrisk {
namespace {

using Messages::SingleSignInMessages;
using SingleSignInException = SingleSignInController::SingleSignInException;

// One Apple request's answer: written by the callback on a worker (flag last, release), read after the wait.
struct AppleAnswer {
    // Stays unset after an error and also after an answer without an Apple ID credential;
    // SignInIosApple tells the two apart by looking at the error first.
    std::optional<Engine::FederatedCredential> credential;
    std::atomic<bool> answered{false};
    std::optional<Engine::AppleAuthorizationError> error;
    // Kept with the answer because the success callback needs the raw nonce whose hash went out
    // with the request.
    AppleAuthenticationData data;
};

Engine::Task<> WaitForAnswer(std::shared_ptr<AppleAnswer> answer) {
    // Pairs with the release stores in the callbacks: once true is seen here, the credential or
    // error written before it is visible too. Nothing else ends the loop, so each callback has to
    // set the flag.
    while (!answer->answered.load(std::memory_order_acquire)) {
        co_await Engine::Delay(0.1).ConfigureAwait(false);
    }
}

// Copies the bytes unchanged, without checking or converting their encoding; an empty vector gives
// an empty string.
std::string Utf8(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

}  // namespace

Engine::Task<std::string> AppleSingleSignIn::SignIn() {
    if (Engine::Platform::current() == Engine::RuntimePlatform::IPhonePlayer) {
        co_return co_await SignInIosApple();
    }
    co_return co_await BaseSingleSignIn::SignIn();
}

Engine::Task<std::string> AppleSingleSignIn::SignInIosApple() {
    // Shared with both callbacks and the waiting task, so it lives until the last of them lets go.
    auto answer = std::make_shared<AppleAnswer>();
    answer->data = AppleSignInManager::GenerateAppleAuthLoginArgs();
    const std::shared_ptr<Engine::AppleAuthManager> manager = AppleSignInManager::AppleAuthManager();
    if (!manager) {
        throw std::logic_error("Sign in with Apple has no manager object");
    }
    const std::string providerId = GetSignInID();
    manager->LoginWithAppleId(
        answer->data.AuthenticationArgs,
        [answer, providerId](const Engine::AppleCredential& credential) {
            // A credential of another kind carries no identity token: the wait still ends.
            if (credential.appleId) {
                answer->credential = Engine::FederatedCredential{
                    providerId, Utf8(credential.appleId->identityToken), answer->data.RawNonce,
                    Utf8(credential.appleId->authorizationCode)};
            }
            answer->answered.store(true, std::memory_order_release);
        },
        [answer](const Engine::AppleAuthorizationError& error) {
            answer->error = error;
            answer->answered.store(true, std::memory_order_release);
        });
    Engine::Task<> answered = WaitForAnswer(answer);
    co_await answered;
    // Comes before the credential check: a cancelled request has no credential either and would
    // otherwise end as 400 in place of 499.
    HandleIAppleError(answer->error);
    if (!answer->credential) {
        throw SingleSignInException(EnumHelper::ToEnumString(SingleSignInMessages::Headers::SIGN_IN_FAULTED),
                                    400);
    }
    // One copy serves both calls, even if the public authenticator is replaced between them.
    std::shared_ptr<Engine::FederatedSignIn> service = authenticator;
    Engine::Task<std::shared_ptr<const Engine::FederatedUser>> signIn =
        service->SignInWithCredentialAsync(*answer->credential);
    const std::shared_ptr<const Engine::FederatedUser> user = co_await signIn;
    Engine::Task<std::string> token = service->GetIdTokenAsync(user, false);
    co_return co_await token;
}

void AppleSingleSignIn::HandleIAppleError(const std::optional<Engine::AppleAuthorizationError>& error) {
    if (!error) {
        return;
    }
    if (error->code == Engine::AppleAuthorizationError::kCanceled) {
        throw SingleSignInException(
            std::string(SingleSignInMessages::Bodies.at(SingleSignInMessages::Headers::SIGN_IN_CANCELLED)),
            499);
    }
    throw SingleSignInException(EnumHelper::ToEnumString(SingleSignInMessages::Headers::SIGN_IN_FAULTED),
                                400);
}

}  // namespace Tavrisk
