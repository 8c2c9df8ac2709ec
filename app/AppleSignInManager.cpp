/*
 * Makes the nonce pair for a Sign in with Apple request and holds the one manager object that such
 * requests go through. OnStart has to run on an iPhone before AppleAuthManager() gives anything
 * but an unset pointer. GenerateAppleAuthLoginArgs draws a raw nonce, hashes it and puts only the
 * hash into the request arguments, while the caller gets both back. A failing random source or
 * hash throws, so no arguments come back with an incomplete nonce.
 */
#include "app/AppleSignInManager.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <stdexcept>

#include "engine/core/StaticState.h"
#include "engine/platform/RuntimePlatform.h"

namespace Tavrisk {
namespace {

// Ten digits, 25 capitals (there is no W), 26 small letters and three marks make 64. The filter in
// GenerateRandomString gives equal odds only while 256 is a multiple of this size.
constexpr std::string_view kAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVXYZabcdefghijklmnopqrstuvwxyz-._";
static_assert(kAlphabet.size() == 64);

std::shared_ptr<Engine::AppleAuthManager>& Manager() {
    static std::shared_ptr<Engine::AppleAuthManager> manager = [] {
        // The reset calls Manager() again, which works only once this initialiser has finished.
        Engine::StaticState::Register([] { Manager().reset(); });
        return std::shared_ptr<Engine::AppleAuthManager>{};
    }();
    return manager;
}

}  // namespace

std::shared_ptr<Engine::AppleAuthManager> AppleSignInManager::AppleAuthManager() {
    return Manager();
}

void AppleSignInManager::OnStart() {
    if (Engine::Platform::current() == Engine::RuntimePlatform::IPhonePlayer) {
        Manager() = Engine::AppleAuthManager::CreateManager();
    }
}

AppleAuthenticationData AppleSignInManager::GenerateAppleAuthLoginArgs() {
    AppleAuthenticationData data;
    data.RawNonce = GenerateRandomString(32);
    data.Nonce = GenerateSHA256NonceFromRawNonce(data.RawNonce);
    data.AuthenticationArgs.fullName = true;
    data.AuthenticationArgs.email = true;
    data.AuthenticationArgs.nonce = data.Nonce;
    data.AuthenticationArgs.state.reset();
    return data;
}

std::string AppleSignInManager::GenerateRandomString(std::int32_t length) {
    if (length <= 0) {
        throw std::invalid_argument("Expected nonce to have positive length");
    }
    std::string result;
    auto wanted = static_cast<std::size_t>(length);
    while (wanted > 0) {
        // About one byte in four is kept, so 16 bytes yield four characters on average and a nonce
        // of 32 takes about eight rounds.
        std::array<unsigned char, 16> bytes{};
        for (unsigned char& byte : bytes) {
            if (RAND_bytes(&byte, 1) != 1) {
                throw std::runtime_error("The secure random source failed");
            }
        }
        for (const unsigned char byte : bytes) {
            if (wanted == 0) {
                break;
            }
            // 256 is four times 64, so taking only values below 64 keeps every character equally likely.
            if (byte < kAlphabet.size()) {
                // Byte 10 gives 'A' and byte 63 the last character, '_'.
                result.push_back(kAlphabet[byte]);
                --wanted;
            }
        }
    }
    return result;
}

std::string AppleSignInManager::GenerateSHA256NonceFromRawNonce(const std::string& rawNonce) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    if (EVP_Digest(rawNonce.data(), rawNonce.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 failed");
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        // High half first: the byte 0xAF becomes "af", and the 32 bytes of a SHA-256 make 64
        // characters.
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 0x0F]);
    }
    return hex;
}

}  // namespace Tavrisk
