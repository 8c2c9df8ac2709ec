#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/StaticState.h"
#include "engine/platform/AppPaths.h"
#include "engine/platform/DeviceIdentifier.h"
#include "service/core/ApiEncryption.h"
#include "service/core/Encryption.h"
#include "service/core/EncryptionSettings.h"
#include "tests/support/TempFolder.h"

using Tavrisk::Encryption;
using Tavrisk::Api::DecryptionError;

namespace fs = std::filesystem;

namespace {

const std::string kKey = "test-device-identifier";

// Made independently with the OpenSSL command-line tools (PBKDF2-HMAC-SHA1 over kKey with the product's salt,
// 1000 rounds; the UTF-16LE text encrypted with AES-256-CBC).
TEST(EncryptionTest, StoredFormMatchesAnIndependentlyMadeValue) {
    EXPECT_EQ(Encryption::Encrypt("Grüße 😀", kKey), "iwISeRgD1tBUtPV3Mts717Xmkf7bxP2eUKUiw29H1gA=");
    EXPECT_EQ(Encryption::Decrypt("iwISeRgD1tBUtPV3Mts717Xmkf7bxP2eUKUiw29H1gA=", kKey), "Grüße 😀");
    // The empty text is one block of padding.
    EXPECT_EQ(Encryption::Encrypt("", kKey), "HiSx0hGUhddqQf8Lb3c1bA==");
    EXPECT_EQ(Tavrisk::Api::Encryption::FromBase64(Encryption::Encrypt("", kKey)).size(), 16u);
}

TEST(EncryptionTest, TextsComeBackUnchanged) {
    const std::string texts[] = {
        "",
        "user@example.com",
        "pässwörd €",
        "\xF0\x9D\x84\x9E clef and \xF0\x9F\x98\x80 face",  // outside the basic multilingual plane
        std::string(1000, 'x'),
    };
    for (const std::string& text : texts) {
        const std::string stored = Encryption::Encrypt(text, kKey);
        EXPECT_EQ(Encryption::Decrypt(stored, kKey), text);
        EXPECT_EQ(Encryption::Encrypt(text, kKey), stored) << "equal texts give equal stored forms";
    }
}

TEST(EncryptionTest, BlanksThatWerePlusSignsAreRepaired) {
    // Find a stored form that holds a "+" (the outputs are fixed, so this always picks the same text).
    std::string text, stored;
    for (int i = 0; stored.find('+') == std::string::npos; ++i) {
        text = "value " + std::to_string(i);
        stored = Encryption::Encrypt(text, kKey);
    }
    std::replace(stored.begin(), stored.end(), '+', ' ');
    EXPECT_EQ(Encryption::Decrypt(stored, kKey), text);
}

TEST(EncryptionTest, FailuresAreRaised) {
    const std::string stored = Encryption::Encrypt("secret", kKey);
    // A fixed wrong key; its padding check fails.
    EXPECT_THROW(Encryption::Decrypt(stored, "another-device"), DecryptionError);
    EXPECT_THROW(Encryption::Decrypt("not base64!", kKey), std::invalid_argument);
    EXPECT_THROW(Encryption::Decrypt("abc", kKey), std::invalid_argument);
    EXPECT_THROW(Encryption::Decrypt("", kKey), DecryptionError);
    EXPECT_THROW(Encryption::Encrypt("\xC3\x28 broken UTF-8", kKey), std::invalid_argument);
    EXPECT_THROW(Encryption::Encrypt("\xED\xA0\x80 lone surrogate", kKey), std::invalid_argument);
    // Bytes that decrypt but are no UTF-16 text: a lone high surrogate, an odd count.
    std::array<std::uint8_t, 48> derived{};
    const auto salt = Tavrisk::Settings::EncryptionSettings::Salt();
    ASSERT_EQ(PKCS5_PBKDF2_HMAC_SHA1(kKey.data(), static_cast<int>(kKey.size()), salt.data(),
                                     static_cast<int>(salt.size()), 1000, 48, derived.data()),
              1);
    for (const std::vector<std::uint8_t>& plain :
         {std::vector<std::uint8_t>{0x00, 0xD8}, std::vector<std::uint8_t>{0x41, 0x00, 0x42}}) {
        const std::string bad = Tavrisk::Api::Encryption::ToBase64(Tavrisk::Api::Encryption::Encrypt(
            plain, std::span(derived).first(32), std::span(derived).subspan(32)));
        EXPECT_THROW(Encryption::Decrypt(bad, kKey), DecryptionError);
    }
}

class DeviceEncryptionTest : public ::testing::Test {
protected:
    void SetUp() override { Use("first"); }
    void TearDown() override { Engine::StaticState::ResetAll(); }
    // A fresh installation: its own data folder, and the class reading the identifier anew.
    void Use(const std::string& folder) {
        root_.UseAsDataFolder(folder);
        Engine::StaticState::ResetAll();
    }
    Tavrisk::Testing::TempFolder root_;
};

TEST_F(DeviceEncryptionTest, DeviceFormUsesTheDeviceIdentifier) {
    const std::string stored = Encryption::Encrypt("user@example.com");
    EXPECT_EQ(Encryption::Decrypt(stored), "user@example.com");
    EXPECT_EQ(stored, Encryption::Encrypt("user@example.com", Engine::DeviceIdentifier::Get()));
}

TEST_F(DeviceEncryptionTest, AnotherInstallationCannotReadTheValue) {
    const std::string stored = Encryption::Encrypt("password");
    Use("second");
    ASSERT_NE(Encryption::Encrypt("password"), stored);
    try {
        EXPECT_NE(Encryption::Decrypt(stored), "password");
    } catch (const DecryptionError&) {
        // the usual outcome: the padding check fails
    }
}

}  // namespace
