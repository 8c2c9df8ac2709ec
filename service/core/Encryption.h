// Encryption: the stored form of the remembered sign-in fields (e-mail address and password).
//
// A text is encrypted as UTF-16 little-endian code units with AES-256 in CBC mode (PKCS#7 padding) and stored
// as standard Base64. Key and initialisation vector are the 48 bytes that PBKDF2-HMAC-SHA1 derives from the
// device identifier (1000 rounds, the salt of Settings::EncryptionSettings), so a stored value can only be
// read back on the installation that wrote it, and equal texts give equal stored forms there. The identifier
// is read once, when the class is first used, and kept (a static-state reset forgets it, for tests); neither
// it nor the derived key is ever logged. Texts are UTF-8 strings on the C++ side. Any thread.
//
// Failures: std::invalid_argument when a clear text is not valid UTF-8 or a stored form is not Base64 (after
// blanks are turned back into "+"); Api::DecryptionError when the padding check fails (a wrong key, for
// example after the device identifier changed) or the decrypted bytes are not UTF-16 text.
#pragma once

#include <string>
#include <string_view>

namespace Tavrisk {

class Encryption {
public:
    // The stored form of `clearText` under this device's identifier.
    static std::string Encrypt(std::string_view clearText);
    // The clear text of a stored form made on this device.
    static std::string Decrypt(std::string_view cipherText);

    // The same with `key` in place of the device identifier as the derivation's password.
    static std::string Encrypt(std::string_view clearText, std::string_view key);
    static std::string Decrypt(std::string_view cipherText, std::string_view key);
};

}  // namespace Tavrisk
