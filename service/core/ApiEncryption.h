// Api::Encryption: AES in CBC mode with PKCS#7 padding for scan packages, with the Base64 forms in which the
// scan store hands out keys and initialisation vectors.
//
// The key size picks the cipher: 16, 24 or 32 bytes give AES-128, -192 or -256; the initialisation vector is
// 16 bytes. Both are checked for length before anything is read or decrypted. Key material is wiped from
// memory after use and never written to the log or into an error message. Stateless; any thread (the package
// is decrypted on a worker).
//
// Failures: std::invalid_argument for a key or IV that is not Base64 or has the wrong length; DecryptionError
// when the data is not whole blocks or the padding check fails (a wrong key or IV, or damaged data);
// std::ios_base::failure when the stream cannot be read (CbcFileReader: see there).
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Tavrisk::Api {

// The data could not be decrypted: not a whole number of 16-byte blocks, or the padding check failed.
class DecryptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Encryption {
public:
    // Decrypts `encryptedData` from its current position to its end. On a stream whose length can be learnt
    // the plaintext is written into one buffer of that size as the stream is read, so the data is never held
    // twice.
    static std::vector<std::uint8_t> Decrypt(std::istream& encryptedData, std::string_view encodedKey,
                                             std::string_view encodedIV);

    // The same on bytes already in memory, with raw key and IV.
    static std::vector<std::uint8_t> Decrypt(std::span<const std::uint8_t> cipherText,
                                             std::span<const std::uint8_t> key,
                                             std::span<const std::uint8_t> iv);

    // The encryption counterpart: PKCS#7-padded CBC ciphertext of `data` (always 1 to 16 bytes longer).
    static std::vector<std::uint8_t> Encrypt(std::span<const std::uint8_t> data,
                                             std::span<const std::uint8_t> key,
                                             std::span<const std::uint8_t> iv);

    // Standard Base64 ("+", "/", "=" padding, no line breaks).
    static std::string ToBase64(std::span<const std::uint8_t> bytes);
    // Strict standard Base64: length a multiple of four, padding only at the end; std::invalid_argument
    // otherwise. `what` names the value in the error message ("key", "initialisation vector").
    static std::vector<std::uint8_t> FromBase64(std::string_view text, std::string_view what = "text");
};

// Random access to the plaintext of a package file without decrypting it whole: CBC decrypts any block from
// the ciphertext block before it (the IV before the first), so a read at any offset decrypts from the block
// that holds it, and reads that follow each other go on without starting again. The padding is checked when
// the reader is made, from the last block alone, so a wrong key is found before anything is read or written.
// Memory stays at two windows (1 MiB each unless asked otherwise) whatever the file's size. Never reads past
// the size the file had when it was opened; the caller keeps the descriptor open. One thread at a time.
//
// Failures: as Encryption::Decrypt (std::invalid_argument for key or IV, DecryptionError for data that is
// not whole blocks or fails the padding check); DecryptionError too when the file ends before that size
// (it was cut while it was read), as a package cut before it was opened fails;
// std::filesystem::filesystem_error when the file cannot be read.
class CbcFileReader {
public:
    static constexpr std::size_t DefaultWindow = 1 << 20;

    // `window`: the ciphertext decrypted per step, a positive multiple of 16 bytes (std::invalid_argument
    // otherwise); small windows serve tests that cross window edges with little data.
    CbcFileReader(int fd, std::uint64_t cipherSize, std::string_view encodedKey, std::string_view encodedIV,
                  std::size_t window = DefaultWindow);
    ~CbcFileReader();
    CbcFileReader(const CbcFileReader&) = delete;
    CbcFileReader& operator=(const CbcFileReader&) = delete;

    // Bytes of plaintext (the padding removed).
    std::uint64_t size() const { return plainSize_; }
    // Copies up to `length` bytes of plaintext from `offset` into `out`; fewer only at the end.
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t length);

private:
    struct State;
    // Decrypts the chunk that starts at block `block` into the window.
    void Fill(std::uint64_t block);

    std::unique_ptr<State> state_;
    std::uint64_t cipherSize_;
    std::uint64_t plainSize_ = 0;
};

}  // namespace Tavrisk::Api
