/*
 * Keeps one process-wide slot for an installed manager, and implements a manager that answers
 * logins from a script. CreateManager returns the slot's manager, or a new scripted one in its
 * refusing default state when the slot is empty. The script setters and LoginWithAppleId share one
 * mutex; a login copies the scripted answer under it and delivers the copy from a thread pool job.
 */
#include "engine/platform/AppleSignIn.h"

#include <utility>

#include "engine/async/ThreadPool.h"
#include "engine/core/StaticState.h"

namespace Engine {
namespace {

std::shared_ptr<AppleAuthManager>& Installed() {
    static std::shared_ptr<AppleAuthManager> manager = [] {
        // The reset calls Installed() again, so it may run only after this initialiser has
        // returned.
        StaticState::Register([] { Installed().reset(); });
        return std::shared_ptr<AppleAuthManager>{};
    }();
    return manager;
}

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

}  // namespace

std::shared_ptr<AppleAuthManager> AppleAuthManager::CreateManager() {
    if (Installed()) {
        return Installed();
    }
    return std::make_shared<ScriptedAppleAuthManager>();
}

void AppleAuthManager::Install(std::shared_ptr<AppleAuthManager> manager) {
    Installed() = std::move(manager);
}

void ScriptedAppleAuthManager::SucceedWith(std::string identityToken, std::string authorizationCode) {
    std::lock_guard lock(mutex_);
    credential_ = AppleCredential{AppleIdCredential{Bytes(identityToken), Bytes(authorizationCode)}};
}

void ScriptedAppleAuthManager::SucceedWithOtherCredential() {
    std::lock_guard lock(mutex_);
    // Engaged but without an appleId, so a login still goes to onSuccess.
    credential_ = AppleCredential{};
}

void ScriptedAppleAuthManager::FailWith(int errorCode) {
    std::lock_guard lock(mutex_);
    // A login looks at the credential first, so one left from an earlier script would hide the
    // error.
    credential_.reset();
    error_ = {errorCode,
              errorCode == AppleAuthorizationError::kCanceled ? "The user canceled" : "Authorization failed"};
}

std::vector<AppleLoginArgs> ScriptedAppleAuthManager::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void ScriptedAppleAuthManager::LoginWithAppleId(const AppleLoginArgs& args, Success onSuccess,
                                                Failure onError) {
    std::optional<AppleCredential> credential;
    AppleAuthorizationError error;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(args);
        credential = credential_;
        error = error_;
    }
    // The job holds copies and not this, and runs without the mutex: a callback may call the
    // manager again, and the manager may be gone by then.
    ThreadPool::Post([credential = std::move(credential), error = std::move(error),
                      onSuccess = std::move(onSuccess), onError = std::move(onError)] {
        if (credential) {
            onSuccess(*credential);
        } else {
            onError(error);
        }
    });
}

}  // namespace Engine
