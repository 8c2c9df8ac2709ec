// AppleSignInManager: makes the Sign in with Apple manager object on an iPhone, and the nonce of an Apple
// request.
//
// Its start step, on an iPhone only, creates the manager with the platform's answer reader and keeps it in
// AppleAuthManager(); elsewhere it does nothing. An Apple request sends the SHA-256 of a fresh raw nonce (32
// characters of a 64-character alphabet, from a secure random source) to Apple, and the raw nonce with
// Apple's identity token to the federated sign-in service.
//
// Static state (the manager), reset between tests. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/platform/AppleSignIn.h"

namespace Tavrisk {

// The arguments of one Sign in with Apple request.
struct AppleAuthenticationData {
    // Full name and e-mail, the hashed nonce, no state.
    Engine::AppleLoginArgs AuthenticationArgs;
    std::string RawNonce;
    // Lower-case hexadecimal SHA-256 of RawNonce.
    std::string Nonce;
};

class AppleSignInManager : public Engine::Component {
public:
    // The manager Apple requests go to; unset until the component started on an iPhone.
    static std::shared_ptr<Engine::AppleAuthManager> AppleAuthManager();

    static AppleAuthenticationData GenerateAppleAuthLoginArgs();
    // `length` characters of the nonce alphabet; std::invalid_argument for a length of 0 or less.
    static std::string GenerateRandomString(std::int32_t length);
    static std::string GenerateSHA256NonceFromRawNonce(const std::string& rawNonce);

    void OnStart() override;
};

}  // namespace Tavrisk
