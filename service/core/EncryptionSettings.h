// EncryptionSettings: the fixed parameters of the remembered-field encryption (Tavrisk::Encryption).
//
// Changing any of them makes every value stored before unreadable, so they are fixed for the life of the
// product. Constants; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace Tavrisk::Settings {

class EncryptionSettings {
public:
    // The 13-byte salt of the key derivation.
    static std::span<const std::uint8_t, 13> Salt() { return kSalt; }
    // PBKDF2-HMAC-SHA1 rounds.
    static constexpr int Iterations = 1000;

private:
    static constexpr std::array<std::uint8_t, 13> kSalt{0x42, 0xD5, 0x6A, 0x0E, 0x04, 0xF5, 0x5A,
                                                        0x23, 0x0D, 0xED, 0xF3, 0x25, 0xC7};
};

}  // namespace Tavrisk::Settings
