// FederatedSignIn: the federated sign-in service that signs a user in with Google, Microsoft or Apple and
// yields the service's identity token for that user, and its scripted stand-in.
//
// The service lies outside this system: `DefaultInstance()` is the instance installed by the front end or a
// test, or else one with no provider configured, whose every sign-in finishes as failed. A provider sign-in
// finishes with the signed-in user, as cancelled, or as failed with a readable error text; a credential
// sign-in (an identity token of another provider with its raw nonce and access token) finishes with the user
// or fails.
//
// ScriptedFederatedSignIn answers as a test configures it, each answer completing on a worker thread as the
// real service's callbacks do, and records what it was asked. Calls may come from any thread; the default
// instance is set on the main thread and reset between tests.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/async/Task.h"

namespace Engine {

struct FederatedUser {
    std::string uid;
    std::string email;
    // What the service issues for this user.
    std::string idToken;
};

// An identity token of a provider, for the credential sign-in.
struct FederatedCredential {
    std::string providerId;
    std::string idToken;
    std::string rawNonce;
    std::string accessToken;
};

struct FederatedSignInResult {
    enum class Status { Succeeded, Cancelled, Failed };
    Status status = Status::Failed;
    std::shared_ptr<const FederatedUser> user;
    // The service's error text (Failed).
    std::string errorText;
};

class FederatedSignIn {
public:
    virtual ~FederatedSignIn() = default;

    // The installed instance, or one with no provider configured.
    static std::shared_ptr<FederatedSignIn> DefaultInstance();
    // Installs the instance (null: none).
    static void Install(std::shared_ptr<FederatedSignIn> instance);

    // The provider's interactive sign-in with `scopes`.
    virtual Task<FederatedSignInResult> SignInWithProviderAsync(std::string providerId,
                                                                std::vector<std::string> scopes) = 0;
    // The sign-in with another provider's identity token; fails when the service refuses it.
    virtual Task<std::shared_ptr<const FederatedUser>> SignInWithCredentialAsync(
        FederatedCredential credential) = 0;
    // The user's identity token, refreshed first only when `forceRefresh`.
    virtual Task<std::string> GetIdTokenAsync(std::shared_ptr<const FederatedUser> user,
                                              bool forceRefresh) = 0;
};

class ScriptedFederatedSignIn : public FederatedSignIn {
public:
    // One provider sign-in as it was asked for.
    struct ProviderRequest {
        std::string providerId;
        std::vector<std::string> scopes;
    };

    // ---- Script (the default: failed with "No federated sign-in provider is configured.") ----
    void SucceedWith(FederatedUser user);
    void CancelSignIn();
    void FailWith(std::string errorText);
    // The credential sign-in: the user it gives (the default: the provider sign-in's user), or a failure.
    void CredentialSucceedsWith(FederatedUser user);
    void CredentialFailsWith(std::string errorText);

    // ---- Record ----
    std::vector<ProviderRequest> providerRequests() const;
    std::vector<FederatedCredential> credentials() const;

    Task<FederatedSignInResult> SignInWithProviderAsync(std::string providerId,
                                                        std::vector<std::string> scopes) override;
    Task<std::shared_ptr<const FederatedUser>> SignInWithCredentialAsync(
        FederatedCredential credential) override;
    Task<std::string> GetIdTokenAsync(std::shared_ptr<const FederatedUser> user, bool forceRefresh) override;

private:
    mutable std::mutex mutex_;
    FederatedSignInResult outcome_{FederatedSignInResult::Status::Failed, nullptr,
                                   "No federated sign-in provider is configured."};
    std::optional<FederatedUser> credentialUser_;
    std::optional<std::string> credentialError_;
    std::vector<ProviderRequest> providerRequests_;
    std::vector<FederatedCredential> credentials_;
};

}  // namespace Engine
