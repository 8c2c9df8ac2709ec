/*
 * Turns UTF-8 text into the Base64 of its AES-encrypted UTF-16 form, and back. The one-argument
 * overloads fetch the device identifier and hand it as password to the two-argument ones, which
 * derive key and IV from it, convert the text and call Api::Encryption for cipher and Base64. The
 * cached identifier is the shared state: it sits behind a mutex, and callers work on a copy. The
 * derivation runs anew in each call, and the identifier's copy, the derived bytes and the UTF-16
 * buffer are wiped at scope end, also when an exception passes.
 */
#include "service/core/Encryption.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

#include "engine/core/StaticState.h"
#include "engine/http/TextRules.h"
#include "engine/platform/DeviceIdentifier.h"
#include "service/core/ApiEncryption.h"
#include "service/core/EncryptionSettings.h"

namespace Tavrisk {

namespace {

// ---- The device identifier, read once ----

struct DeviceKey {
    std::mutex mutex;
    std::optional<std::string> value;
    bool resetRegistered = false;
};

DeviceKey& TheDeviceKey() {
    static DeviceKey key;
    return key;
}

// Returns a copy made under the lock, so a caller can wipe its own string without damaging the
// cached one.
std::string EncryptionKey() {
    DeviceKey& key = TheDeviceKey();
    std::lock_guard lock(key.mutex);
    if (!key.resetRegistered) {
        // The reset clears the value but leaves this flag set, so the callback is registered just
        // once and the next call simply reads the identifier again.
        key.resetRegistered = true;
        Engine::StaticState::Register([] {
            DeviceKey& k = TheDeviceKey();
            std::lock_guard resetLock(k.mutex);
            // The characters are overwritten first, because resetting the optional would free them
            // without erasing them.
            if (k.value) {
                OPENSSL_cleanse(k.value->data(), k.value->size());
            }
            k.value.reset();
        });
    }
    if (!key.value) {
        key.value = Engine::DeviceIdentifier::Get();
    }
    return *key.value;
}

// Wipes a buffer of secret bytes however the scope ends.
template <typename Buffer>
struct Wipe {
    // Held by reference, so the buffer must be declared before its Wipe: locals are destroyed in
    // reverse order, and the wipe then runs while the buffer still exists.
    Buffer& buffer;
    ~Wipe() { OPENSSL_cleanse(buffer.data(), buffer.size()); }
};
template <typename Buffer>
Wipe(Buffer&) -> Wipe<Buffer>;

// ---- Key derivation ----

// AES-256 key and IV; wiped when they go.
struct DerivedKey {
    std::array<std::uint8_t, 48> bytes{};
    ~DerivedKey() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
    // Bytes 0 to 31 are the key and 32 to 47 the IV; encrypting and decrypting both rely on this
    // split.
    std::span<const std::uint8_t> Key() const { return std::span(bytes).first(32); }
    std::span<const std::uint8_t> Iv() const { return std::span(bytes).subspan(32, 16); }
};

void Derive(std::string_view password, DerivedKey& out) {
    const auto salt = Settings::EncryptionSettings::Salt();
    if (PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()), salt.data(),
                               static_cast<int>(salt.size()), Settings::EncryptionSettings::Iterations,
                               static_cast<int>(out.bytes.size()), out.bytes.data()) != 1) {
        throw std::runtime_error("The encryption key could not be derived.");
    }
}

// ---- UTF-8 <-> UTF-16 little-endian ----

std::vector<std::uint8_t> ToUtf16Le(std::string_view text) {
    const std::invalid_argument invalid("The text is not valid UTF-8.");
    std::vector<std::uint8_t> out;
    // Two bytes per input byte are enough for every sequence length (3 bytes give 2, 4 bytes give
    // 4), so the vector never reallocates and leaves no unwiped copy of the text behind.
    out.reserve(text.size() * 2);
    const auto put = [&out](std::uint32_t unit) {
        out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        out.push_back(static_cast<std::uint8_t>(unit >> 8));
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        std::size_t length;
        std::uint32_t code;
        // The smallest code point that needs this many bytes: C0 80 decodes to 0, below 0x80, and
        // is refused as overlong.
        std::uint32_t lowest;
        if (lead < 0x80) {
            length = 1, code = lead, lowest = 0;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, code = lead & 0x1F, lowest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, code = lead & 0x0F, lowest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, code = lead & 0x07, lowest = 0x10000;
        } else {
            throw invalid;
        }
        if (i + length > text.size()) {
            throw invalid;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<std::uint8_t>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                throw invalid;
            }
            code = (code << 6) | (next & 0x3F);
        }
        if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            throw invalid;  // overlong, beyond Unicode, or a surrogate
        }
        // Above 0xFFFF a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, which splits
        // into 0xD83D and 0xDE00, stored as 3D D8 00 DE.
        if (code >= 0x10000) {
            put(0xD800 + ((code - 0x10000) >> 10));
            put(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            put(code);
        }
        i += length;
    }
    return out;
}

std::string FromUtf16Le(std::span<const std::uint8_t> bytes) {
    const Api::DecryptionError invalid("The decrypted data is not UTF-16 text.");
    if (bytes.size() % 2 != 0) {
        throw invalid;
    }
    std::string out;
    out.reserve(bytes.size());
    const auto unit = [&bytes](std::size_t i) {
        return static_cast<std::uint32_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    };
    const std::size_t units = bytes.size() / 2;
    for (std::size_t i = 0; i < units; ++i) {
        std::uint32_t code = unit(i);
        if (code >= 0xD800 && code <= 0xDBFF) {
            // The bounds test comes first, so a high surrogate at the very end is refused without
            // reading past the buffer. The pair 0xD83D, 0xDE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600.
            if (i + 1 >= units || unit(i + 1) < 0xDC00 || unit(i + 1) > 0xDFFF) {
                throw invalid;
            }
            code = 0x10000 + ((code - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
            throw invalid;
        }
        Engine::Http::TextRules::AppendUtf8(out, code);
    }
    return out;
}

}  // namespace

std::string Encryption::Encrypt(std::string_view clearText) {
    std::string key = EncryptionKey();
    const Wipe wipe{key};
    return Encrypt(clearText, key);
}

std::string Encryption::Decrypt(std::string_view cipherText) {
    std::string key = EncryptionKey();
    const Wipe wipe{key};
    return Decrypt(cipherText, key);
}

std::string Encryption::Encrypt(std::string_view clearText, std::string_view key) {
    std::vector<std::uint8_t> plain = ToUtf16Le(clearText);
    const Wipe wipe{plain};
    DerivedKey derived;
    Derive(key, derived);
    const std::vector<std::uint8_t> cipher = Api::Encryption::Encrypt(plain, derived.Key(), derived.Iv());
    return Api::Encryption::ToBase64(cipher);
}

std::string Encryption::Decrypt(std::string_view cipherText, std::string_view key) {
    // A "+" turned into a blank on the way (as in a form-encoded value) is read as the "+" it was.
    std::string text(cipherText);
    for (char& c : text) {
        if (c == ' ') {
            c = '+';
        }
    }
    const std::vector<std::uint8_t> cipher = Api::Encryption::FromBase64(text, "stored text");
    DerivedKey derived;
    Derive(key, derived);
    std::vector<std::uint8_t> plain = Api::Encryption::Decrypt(cipher, derived.Key(), derived.Iv());
    const Wipe wipe{plain};
    return FromUtf16Le(plain);
}

}  // namespace Tavrisk
