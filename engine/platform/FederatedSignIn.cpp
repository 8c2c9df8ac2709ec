/*
 * Keeps the process-wide sign-in instance and implements the scripted one. The setters fill two
 * scripts, one for the provider sign-in and one for the credential sign-in, and the second falls
 * back on the first where it has no user of its own. Each sign-in records its request and copies
 * its answer under the mutex, then completes from a thread pool job that uses only the copies, so
 * later script changes do not affect it.
 */
#include "engine/platform/FederatedSignIn.h"

#include <stdexcept>
#include <utility>

#include "engine/async/ThreadPool.h"
#include "engine/core/StaticState.h"

namespace Engine {
namespace {

std::shared_ptr<FederatedSignIn>& Installed() {
    static std::shared_ptr<FederatedSignIn> instance = [] {
        // Runs at a reset, not here: it calls Installed() again, which must have finished
        // initialising.
        StaticState::Register([] { Installed().reset(); });
        return std::shared_ptr<FederatedSignIn>{};
    }();
    return instance;
}

}  // namespace

std::shared_ptr<FederatedSignIn> FederatedSignIn::DefaultInstance() {
    // The fallback is kept in the slot, so later callers share it until Install or a reset
    // replaces it.
    if (!Installed()) {
        // The unconfigured service: every sign-in fails.
        Installed() = std::make_shared<ScriptedFederatedSignIn>();
    }
    return Installed();
}

void FederatedSignIn::Install(std::shared_ptr<FederatedSignIn> instance) {
    Installed() = std::move(instance);
}

void ScriptedFederatedSignIn::SucceedWith(FederatedUser user) {
    std::lock_guard lock(mutex_);
    outcome_ = {
        FederatedSignInResult::Status::Succeeded, std::make_shared<const FederatedUser>(std::move(user)), {}};
}

void ScriptedFederatedSignIn::CancelSignIn() {
    std::lock_guard lock(mutex_);
    outcome_ = {FederatedSignInResult::Status::Cancelled, nullptr, {}};
}

void ScriptedFederatedSignIn::FailWith(std::string errorText) {
    std::lock_guard lock(mutex_);
    outcome_ = {FederatedSignInResult::Status::Failed, nullptr, std::move(errorText)};
}

void ScriptedFederatedSignIn::CredentialSucceedsWith(FederatedUser user) {
    std::lock_guard lock(mutex_);
    credentialUser_ = std::move(user);
    // An error outranks a user in the credential sign-in, so an earlier scripted failure has to
    // go.
    credentialError_.reset();
}

void ScriptedFederatedSignIn::CredentialFailsWith(std::string errorText) {
    std::lock_guard lock(mutex_);
    // credentialUser_ can stay set, because the job checks the error first.
    credentialError_ = std::move(errorText);
}

std::vector<ScriptedFederatedSignIn::ProviderRequest> ScriptedFederatedSignIn::providerRequests() const {
    std::lock_guard lock(mutex_);
    return providerRequests_;
}

std::vector<FederatedCredential> ScriptedFederatedSignIn::credentials() const {
    std::lock_guard lock(mutex_);
    return credentials_;
}

Task<FederatedSignInResult> ScriptedFederatedSignIn::SignInWithProviderAsync(
    std::string providerId, std::vector<std::string> scopes) {
    FederatedSignInResult outcome;
    {
        std::lock_guard lock(mutex_);
        providerRequests_.push_back({std::move(providerId), std::move(scopes)});
        outcome = outcome_;
    }
    return ThreadPool::Run([outcome] { return outcome; });
}

Task<std::shared_ptr<const FederatedUser>> ScriptedFederatedSignIn::SignInWithCredentialAsync(
    FederatedCredential credential) {
    std::shared_ptr<const FederatedUser> user;
    std::optional<std::string> error;
    {
        std::lock_guard lock(mutex_);
        credentials_.push_back(std::move(credential));
        error = credentialError_;
        // Order of choice: the credential script's own user, then the provider script's user, then
        // failure.
        if (credentialUser_) {
            user = std::make_shared<const FederatedUser>(*credentialUser_);
        } else if (outcome_.user) {
            user = outcome_.user;
        } else {
            // Keeps a scripted error if there is one, else takes the provider script's text. After
            // CancelSignIn that text is empty, but the optional is still engaged and the sign-in
            // fails.
            error = error.value_or(outcome_.errorText);
        }
    }
    return ThreadPool::Run([user, error]() -> std::shared_ptr<const FederatedUser> {
        if (error) {
            throw std::runtime_error(*error);
        }
        return user;
    });
}

// The refresh flag is ignored: the token is the one held in the user object.
Task<std::string> ScriptedFederatedSignIn::GetIdTokenAsync(std::shared_ptr<const FederatedUser> user, bool) {
    return ThreadPool::Run([user]() -> std::string {
        if (!user) {
            // Thrown inside the job, not at the call.
            throw std::invalid_argument("No signed-in user");
        }
        return user->idToken;
    });
}

}  // namespace Engine
