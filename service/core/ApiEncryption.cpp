/*
 * Decrypts AES-CBC data either whole, from memory or a stream, or one window at a time from a
 * file, and also encrypts and converts Base64. Each route builds its cipher context in
 * MakeContext, which checks the key and vector lengths first. Whole decryption leaves the padding
 * to OpenSSL, while CbcFileReader turns that off and checks the last block itself when it is
 * constructed. After that, ReadAt serves bytes from the decrypted window and calls Fill when the
 * wanted offset lies outside it. The window and the context are changed by reads, so calls on one
 * reader must not overlap.
 */
#include "service/core/ApiEncryption.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <ios>
#include <memory>
#include <string>
#include <system_error>

namespace Tavrisk::Api {

namespace {

// The AES block size, which is also the length of the initialisation vector and the largest
// possible padding.
constexpr std::size_t kBlock = 16;
// Stream reads go through a buffer of this size straight into the plaintext.
constexpr std::size_t kReadChunk = 1 << 16;

// Holds decoded key material and wipes it when it goes.
struct Secret {
    std::vector<std::uint8_t> bytes;
    // Runs on exceptions too, so a failed setup still wipes the key. Declaring the destructor also
    // means there is no implicit move: std::move on a Secret copies it, and each copy wipes
    // itself.
    ~Secret() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

// EVP_CIPHER_CTX_free also clears the key schedule held in the context.
struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

const EVP_CIPHER* CipherForKey(std::size_t keyLength) {
    switch (keyLength) {
        case 16:
            return EVP_aes_128_cbc();
        case 24:
            return EVP_aes_192_cbc();
        case 32:
            return EVP_aes_256_cbc();
        default:
            throw std::invalid_argument("The key must be 16, 24 or 32 bytes long; it is " +
                                        std::to_string(keyLength) + " bytes.");
    }
}

// The lengths are checked before the init call because OpenSSL takes bare pointers for key and
// vector and reads as many bytes as the cipher needs; a short buffer would be read past its end.
CipherContext MakeContext(bool encrypt, std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv) {
    const EVP_CIPHER* cipher = CipherForKey(key.size());
    if (iv.size() != kBlock) {
        throw std::invalid_argument("The initialisation vector must be 16 bytes long; it is " +
                                    std::to_string(iv.size()) + " bytes.");
    }
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context) {
        throw std::bad_alloc();
    }
    if (EVP_CipherInit_ex(context.get(), cipher, nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1) {
        throw std::runtime_error("The AES cipher could not be set up.");
    }
    // PKCS#7 padding is OpenSSL's default; set it anyway so the rule is visible here.
    EVP_CIPHER_CTX_set_padding(context.get(), 1);
    return context;
}

// Decrypts `length` bytes at `in` into `out` (which has room for length + one block); returns the count
// written.
std::size_t Update(EVP_CIPHER_CTX* context, std::uint8_t* out, const std::uint8_t* in, std::size_t length) {
    std::size_t written = 0;
    while (length > 0) {
        // OpenSSL takes the length as an int, so large inputs go in steps of 1 GiB: 3 GiB takes
        // three calls. The context carries the chaining from one step to the next.
        const int chunk = static_cast<int>(std::min<std::size_t>(length, 1 << 30));
        int produced = 0;
        if (EVP_CipherUpdate(context, out + written, &produced, in, chunk) != 1) {
            throw DecryptionError("The data could not be decrypted.");
        }
        written += static_cast<std::size_t>(produced);
        in += chunk;
        length -= static_cast<std::size_t>(chunk);
    }
    return written;
}

// With padding on, OpenSSL holds back the last block until this call, then checks it and releases
// what is left. For 32 bytes of ciphertext with 4 bytes of padding, Update gives 16 bytes and this
// gives 12.
std::size_t FinishDecrypt(EVP_CIPHER_CTX* context, std::uint8_t* out) {
    int produced = 0;
    if (EVP_DecryptFinal_ex(context, out, &produced) != 1) {
        throw DecryptionError(
            "The padding check failed: the key or initialisation vector is wrong, or the data is damaged.");
    }
    return static_cast<std::size_t>(produced);
}

void CheckWholeBlocks(std::size_t length) {
    // Zero is refused as well: PKCS#7 adds at least one byte, so even an empty plaintext encrypts
    // to 16 bytes.
    if (length == 0 || length % kBlock != 0) {
        throw DecryptionError("The encrypted data is not a whole number of 16-byte blocks (" +
                              std::to_string(length) + " bytes).");
    }
}

// Remaining length of a stream from its position, or -1 when it cannot be learnt.
std::streamoff RemainingLength(std::istream& stream) {
    const std::streampos start = stream.tellg();
    if (start == std::streampos(-1)) {
        stream.clear();
        return -1;
    }
    stream.seekg(0, std::ios::end);
    const std::streampos end = stream.tellg();
    stream.seekg(start);
    if (!stream || end == std::streampos(-1)) {
        stream.clear();
        stream.seekg(start);
        return -1;
    }
    return end - start;
}

bool IsBase64Letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

}  // namespace

std::string Encryption::ToBase64(std::span<const std::uint8_t> bytes) {
    // EVP_EncodeBlock also writes a closing NUL, hence the extra byte, which the resize drops.
    // Five bytes need 4 * 2 + 1 = 9 characters of room and give 8.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                       static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::vector<std::uint8_t> Encryption::FromBase64(std::string_view text, std::string_view what) {
    const auto invalid = [&] {
        return std::invalid_argument("The " + std::string(what) + " is not valid Base64 text.");
    };
    if (text.size() % 4 != 0) {
        throw invalid();
    }
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=') {
        padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    }
    // Checks every character before the padding, because EVP_DecodeBlock by itself tolerates
    // surrounding white space. This also refuses "=" anywhere but in the last two places.
    for (std::size_t i = 0; i < text.size() - padding; ++i) {
        if (!IsBase64Letter(text[i])) {
            throw invalid();
        }
    }
    std::vector<std::uint8_t> bytes(text.size() / 4 * 3);
    if (text.empty()) {
        return bytes;
    }
    const int length = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<int>(text.size()));
    if (length < 0 || static_cast<std::size_t>(length) != bytes.size()) {
        throw invalid();
    }
    // EVP_DecodeBlock counts "=" as zero bits and yields three bytes for every four characters, so
    // the padding bytes are cut off here: "QQ==" decodes to three bytes, of which one stays.
    bytes.resize(bytes.size() - padding);
    return bytes;
}

std::vector<std::uint8_t> Encryption::Decrypt(std::span<const std::uint8_t> cipherText,
                                              std::span<const std::uint8_t> key,
                                              std::span<const std::uint8_t> iv) {
    CipherContext context = MakeContext(false, key, iv);
    CheckWholeBlocks(cipherText.size());
    // One block more than the input, the room OpenSSL asks for; the final resize cuts it to the
    // bytes really written.
    std::vector<std::uint8_t> plain(cipherText.size() + kBlock);
    std::size_t written = Update(context.get(), plain.data(), cipherText.data(), cipherText.size());
    written += FinishDecrypt(context.get(), plain.data() + written);
    plain.resize(written);
    return plain;
}

// Key and vector are decoded and checked before the stream is touched. A stream of known length is
// also checked for whole blocks before it is read; otherwise that check waits until the end.
std::vector<std::uint8_t> Encryption::Decrypt(std::istream& encryptedData, std::string_view encodedKey,
                                              std::string_view encodedIV) {
    const Secret key{FromBase64(encodedKey, "key")};
    const Secret iv{FromBase64(encodedIV, "initialisation vector")};
    CipherContext context = MakeContext(false, key.bytes, iv.bytes);

    const std::streamoff remaining = RemainingLength(encryptedData);
    if (remaining >= 0) {
        CheckWholeBlocks(static_cast<std::size_t>(remaining));
    }
    // Sized from the stream's length when known (OpenSSL wants one block of room beyond the input); a stream
    // of unknown length grows the buffer as it goes.
    std::vector<std::uint8_t> plain(remaining >= 0 ? static_cast<std::size_t>(remaining) + kBlock : 0);
    std::vector<std::uint8_t> chunk(kReadChunk);
    std::size_t read = 0;
    std::size_t written = 0;
    while (true) {
        encryptedData.read(reinterpret_cast<char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
        const auto got = static_cast<std::size_t>(encryptedData.gcount());
        // Only bad() counts as a read error. A short last read sets the fail and end flags as
        // well, yet its bytes are valid and still have to be decrypted.
        if (encryptedData.bad()) {
            throw std::ios_base::failure("The encrypted data could not be read.");
        }
        if (got == 0) {
            break;
        }
        read += got;
        // Each Update needs room for its input plus one block. With an unknown length, the first
        // full chunk makes the buffer 65552 bytes; 65520 are written, as one block is held back,
        // so the second full chunk needs 131072 and doubling gives 131104.
        if (written + got + kBlock > plain.size()) {
            if (remaining >= 0) {
                throw DecryptionError("The encrypted data grew while it was read.");
            }
            plain.resize(std::max(plain.size() * 2, written + got + kBlock));
        }
        written += Update(context.get(), plain.data() + written, chunk.data(), got);
        if (encryptedData.eof()) {
            break;
        }
    }
    // Must come before FinishDecrypt: for a stream of unknown length this is the first length
    // check, and with nothing read the buffer has no room at all.
    CheckWholeBlocks(read);
    written += FinishDecrypt(context.get(), plain.data() + written);
    plain.resize(written);
    return plain;
}

std::vector<std::uint8_t> Encryption::Encrypt(std::span<const std::uint8_t> data,
                                              std::span<const std::uint8_t> key,
                                              std::span<const std::uint8_t> iv) {
    CipherContext context = MakeContext(true, key, iv);
    // Padding adds 1 to 16 bytes, so one extra block is enough: 5 bytes become 16, and 16 become
    // 32.
    std::vector<std::uint8_t> cipher(data.size() + kBlock);
    std::size_t written = Update(context.get(), cipher.data(), data.data(), data.size());
    int produced = 0;
    if (EVP_EncryptFinal_ex(context.get(), cipher.data() + written, &produced) != 1) {
        throw std::runtime_error("The data could not be encrypted.");
    }
    cipher.resize(written + static_cast<std::size_t>(produced));
    return cipher;
}

// ---- Random access to a package's plaintext ----

namespace {

// pread may return fewer bytes than asked for, so the loop goes on until the length is met. It
// leaves the descriptor's file position alone.
void ReadFully(int fd, std::uint8_t* out, std::size_t length, std::uint64_t offset) {
    while (length > 0) {
        const ssize_t got = ::pread(fd, out, length, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            throw std::filesystem::filesystem_error("The package file could not be read",
                                                    std::error_code(errno, std::generic_category()));
        }
        // Shorter than when it was opened: the same package error as a package cut before it was opened.
        if (got == 0) {
            throw DecryptionError(
                "The package file ends before its encrypted data: it was cut while it was read.");
        }
        out += got;
        offset += static_cast<std::uint64_t>(got);
        length -= static_cast<std::size_t>(got);
    }
}

}  // namespace

struct CbcFileReader::State {
    int fd;
    Secret iv;
    CipherContext context;
    std::vector<std::uint8_t> cipher;
    std::vector<std::uint8_t> plain;
    // The plaintext in `plain`: its offset (a block boundary) and length. The context has decrypted up to
    // the window's end, so the next window in order goes on from there.
    std::uint64_t windowStart = 0;
    std::size_t windowLength = 0;
    // True once a window has been decrypted. Fill clears it before restarting the context, so a
    // failed restart is not mistaken for a context that can go on.
    bool chained = false;
};

CbcFileReader::CbcFileReader(int fd, std::uint64_t cipherSize, std::string_view encodedKey,
                             std::string_view encodedIV, std::size_t window)
    : cipherSize_(cipherSize) {
    if (window == 0 || window % kBlock != 0) {
        throw std::invalid_argument("The read window must be a positive multiple of 16 bytes.");
    }
    const Secret key{Encryption::FromBase64(encodedKey, "key")};
    Secret iv{Encryption::FromBase64(encodedIV, "initialisation vector")};
    CipherContext context = MakeContext(false, key.bytes, iv.bytes);
    CheckWholeBlocks(static_cast<std::size_t>(cipherSize));
    // Blocks are decrypted as they are asked for; the padding is looked at here, once.
    EVP_CIPHER_CTX_set_padding(context.get(), 0);
    state_ = std::make_unique<State>(State{fd, std::move(iv), std::move(context), {}, {}});
    // A small file gets a window of its own size. Both sizes are multiples of 16, so a window
    // always holds whole blocks.
    state_->cipher.resize(static_cast<std::size_t>(std::min<std::uint64_t>(window, cipherSize)));
    state_->plain.resize(state_->cipher.size());

    // Starting at the last block leaves just 16 bytes to decrypt, so that block lies at the start
    // of the plain buffer.
    Fill(cipherSize / kBlock - 1);
    const std::uint8_t* last = state_->plain.data();
    const std::uint8_t padding = last[kBlock - 1];
    bool valid = padding >= 1 && padding <= kBlock;
    // The last byte gives the padding length, and that many closing bytes must all equal it. With
    // 5, bytes 11 to 15 must be 5, and 48 bytes of ciphertext hold 43 of plaintext. The min keeps
    // the start from wrapping below zero for values above 16.
    for (std::size_t i = kBlock - std::min<std::size_t>(padding, kBlock); valid && i < kBlock; ++i) {
        valid = last[i] == padding;
    }
    if (!valid) {
        throw DecryptionError(
            "The padding check failed: the key or initialisation vector is wrong, or the data is damaged.");
    }
    plainSize_ = cipherSize - padding;
}

CbcFileReader::~CbcFileReader() {
    if (state_) {
        // The window holds decrypted data and is wiped here; the vector wipes itself through
        // Secret.
        OPENSSL_cleanse(state_->plain.data(), state_->plain.size());
    }
}

void CbcFileReader::Fill(std::uint64_t block) {
    State& s = *state_;
    const std::uint64_t offset = block * kBlock;
    // Reading on from the window's end needs no restart, since the context already holds the last
    // ciphertext block. Any other place does: for block 3, at offset 48, bytes 32 to 47 of the
    // file serve as the vector.
    if (!(s.chained && offset == s.windowStart + s.windowLength)) {
        // CBC: the block before is this block's initialisation vector.
        std::uint8_t previous[kBlock];
        if (block == 0) {
            std::copy(s.iv.bytes.begin(), s.iv.bytes.end(), previous);
        } else {
            ReadFully(s.fd, previous, kBlock, offset - kBlock);
        }
        s.chained = false;
        // Null cipher and key keep those already set; only the vector is replaced.
        if (EVP_DecryptInit_ex(s.context.get(), nullptr, nullptr, nullptr, previous) != 1) {
            throw DecryptionError("The data could not be decrypted.");
        }
    }
    const auto length =
        static_cast<std::size_t>(std::min<std::uint64_t>(s.cipher.size(), cipherSize_ - offset));
    ReadFully(s.fd, s.cipher.data(), length, offset);
    // The window counts as empty while its buffer is overwritten, so a failure here cannot leave
    // ReadAt serving half-written bytes.
    s.windowLength = 0;
    const std::size_t produced = Update(s.context.get(), s.plain.data(), s.cipher.data(), length);
    if (produced != length) {
        throw DecryptionError("The data could not be decrypted.");
    }
    s.windowStart = offset;
    s.windowLength = length;
    s.chained = true;
}

std::size_t CbcFileReader::ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t length) {
    if (offset >= plainSize_) {
        return 0;
    }
    // Limiting the read to the plaintext size keeps padding bytes, which do lie in the last
    // window, from reaching the caller. The check above keeps the subtraction from wrapping.
    length = static_cast<std::size_t>(std::min<std::uint64_t>(length, plainSize_ - offset));
    std::size_t done = 0;
    while (done < length) {
        State& s = *state_;
        const std::uint64_t at = offset + done;
        if (at < s.windowStart || at >= s.windowStart + s.windowLength) {
            // Rounds down to the block that holds the byte. With a 16-byte window, 20 bytes from
            // offset 20 take 12 from block 1, starting at its byte 4, then 8 from block 2, which
            // follows on without a restart.
            Fill(at / kBlock);
        }
        const auto from = static_cast<std::size_t>(at - s.windowStart);
        const std::size_t count = std::min(length - done, s.windowLength - from);
        std::copy_n(s.plain.data() + from, count, out + done);
        done += count;
    }
    return done;
}

}  // namespace Tavrisk::Api
