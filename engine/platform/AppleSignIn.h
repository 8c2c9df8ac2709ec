// AppleSignIn: Sign in with Apple as an iPhone offers it, and its scripted stand-in.
//
// A manager object (AppleAuthManager) takes one login request (full name and e-mail, a hashed nonce, no
// state) and answers it exactly once, through the success callback with a credential (an Apple ID
// credential carries the identity token and the authorisation code as UTF-8 bytes) or through the error
// callback with an authorisation error code (1001: cancelled by the user). `CreateManager()` makes the
// manager with the platform's answer reader: the one a test installed, else one that refuses every request
// (code 1000), since this system has no Apple service to ask.
//
// ScriptedAppleAuthManager answers as a test configures it, on a worker thread, and records the requests.
// Requests may come from any thread; the callbacks run on a worker. The installed manager is reset between
// tests.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

struct AppleLoginArgs {
    bool fullName = true;
    bool email = true;
    std::string nonce;
    std::optional<std::string> state;
};

struct AppleIdCredential {
    std::vector<std::uint8_t> identityToken;
    std::vector<std::uint8_t> authorizationCode;
};

// What a success answers with: an Apple ID credential, or a credential of another kind (none here).
struct AppleCredential {
    std::optional<AppleIdCredential> appleId;
};

struct AppleAuthorizationError {
    static constexpr int kCanceled = 1001;
    static constexpr int kUnknown = 1000;
    int code = kUnknown;
    std::string description;
};

class AppleAuthManager {
public:
    using Success = std::function<void(const AppleCredential&)>;
    using Failure = std::function<void(const AppleAuthorizationError&)>;

    virtual ~AppleAuthManager() = default;
    // Answers once through one of the two callbacks.
    virtual void LoginWithAppleId(const AppleLoginArgs& args, Success onSuccess, Failure onError) = 0;

    // The manager with the platform's answer reader.
    static std::shared_ptr<AppleAuthManager> CreateManager();
    // What CreateManager gives from now on (null: the refusing manager).
    static void Install(std::shared_ptr<AppleAuthManager> manager);
};

class ScriptedAppleAuthManager : public AppleAuthManager {
public:
    // ---- Script (the default: refused, code 1000) ----
    void SucceedWith(std::string identityToken, std::string authorizationCode);
    // A success whose credential is not an Apple ID credential.
    void SucceedWithOtherCredential();
    void FailWith(int errorCode);

    std::vector<AppleLoginArgs> requests() const;

    void LoginWithAppleId(const AppleLoginArgs& args, Success onSuccess, Failure onError) override;

private:
    mutable std::mutex mutex_;
    std::optional<AppleCredential> credential_;
    AppleAuthorizationError error_{AppleAuthorizationError::kUnknown, "Sign in with Apple is not available"};
    std::vector<AppleLoginArgs> requests_;
};

}  // namespace Engine
