/*
 * Checks AES-CBC with PKCS#7 padding in three forms: decrypting a stream, encrypting and
 * decrypting byte vectors, and reading plaintext at chosen offsets of an encrypted file. Known
 * vectors anchor the cipher itself; later tests encrypt their own data and expect the other forms
 * to undo it. The stream and file forms take key and IV as Base64 text, the vector form takes raw
 * bytes, so the tests convert between the two. Unusable parameters must surface as
 * std::invalid_argument and undecryptable data as DecryptionError, and the tests keep the two
 * apart.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "service/core/ApiEncryption.h"
#include "tests/support/TempFolder.h"

using Tavrisk::Api::DecryptionError;
using Tavrisk::Api::Encryption;

namespace {

// Reads two digits per byte, so "6bc1" gives 0x6b, 0xc1. The bound i + 1 < size() drops an
// unpaired last digit and keeps an empty string out of the loop.
std::vector<std::uint8_t> Hex(const std::string& hex) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

std::string AsText(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// Goes through the stream overload, so key and iv are Base64 text here, not raw bytes. Whatever
// Decrypt throws reaches the test unchanged.
std::vector<std::uint8_t> DecryptText(const std::string& data, const std::string& key,
                                      const std::string& iv) {
    std::istringstream stream(data);
    return Encryption::Decrypt(stream, key, iv);
}

// A stream that can only be read forward (no seeking, so its length is unknown).
class ForwardOnlyBuffer : public std::streambuf {
public:
    explicit ForwardOnlyBuffer(std::vector<std::uint8_t> data) : data_(std::move(data)) {}

protected:
    // The stream calls this when the current chunk is used up. It has to return the first new byte
    // without consuming it, so the read pointer is set to the start of the chunk. The chunks cover
    // bytes 0-6, 7-13, 14-20 and so on; the third is the first to cross a 16-byte block boundary.
    int_type underflow() override {
        if (next_ >= data_.size()) {
            return traits_type::eof();
        }
        // Hand out 7 bytes at a time so that reads straddle block boundaries.
        const std::size_t count = std::min<std::size_t>(7, data_.size() - next_);
        char* begin = reinterpret_cast<char*>(data_.data() + next_);
        setg(begin, begin, begin + count);
        next_ += count;
        // to_int_type goes through unsigned char, so a cipher byte 0xFF comes out as 255 and is
        // not mistaken for eof.
        return traits_type::to_int_type(*begin);
    }

private:
    std::vector<std::uint8_t> data_;
    std::size_t next_ = 0;
};

// The CBC examples of NIST SP 800-38A (F.2.1, F.2.3, F.2.5), each followed by its PKCS#7 padding block.
const std::string kIv = "000102030405060708090a0b0c0d0e0f";
// 64 bytes, which is four whole blocks. PKCS#7 then adds a full block of padding, so each cipher
// text below is 80 bytes long.
const std::string kPlain =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";

// bits only labels the case; the variant follows from the length of key, which is 16, 24 or 32
// bytes once decoded from hex.
struct KnownAnswer {
    int bits;
    std::string key;
    std::string cipher;
};

const KnownAnswer kKnownAnswers[] = {
    {128, "2b7e151628aed2a6abf7158809cf4f3c",
     "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b273bed6b8e3c1743b7116e69e22229516"
     "3ff1caa1681fac09120eca307586e1a78cb82807230e1321d3fae00d18cc2012"},
    {192, "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
     "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a571b242012fb7ae07fa9baac3df102e0"
     "08b0e27988598881d920a9e64f5615cd612ccd79224b350935d45dd6a98f8176"},
    {256, "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
     "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d39f23369a9d9bacfa530e26304231461"
     "b2eb05e2c39be9fcda6c19078c6a9d1b3f461796d6b0d6b2e0c2a72b4d80e644"},
};

class ApiEncryptionKeySizeTest : public ::testing::TestWithParam<KnownAnswer> {};

// CBC gives the same output for the same key, IV and plaintext, so the encryption can be compared
// byte for byte and not just by a round trip. A round trip alone would also pass if both
// directions shared the same mistake.
TEST_P(ApiEncryptionKeySizeTest, KeyLengthChoosesTheAesVariant) {
    const KnownAnswer& c = GetParam();
    const std::string key = Encryption::ToBase64(Hex(c.key));
    const std::string iv = Encryption::ToBase64(Hex(kIv));
    const std::vector<std::uint8_t> cipher = Hex(c.cipher);

    EXPECT_EQ(DecryptText(AsText(cipher), key, iv), Hex(kPlain)) << "AES-" << c.bits;
    EXPECT_EQ(Encryption::Encrypt(Hex(kPlain), Hex(c.key), Hex(kIv)), cipher) << "AES-" << c.bits;
    EXPECT_EQ(Encryption::Decrypt(cipher, Hex(c.key), Hex(kIv)), Hex(kPlain)) << "AES-" << c.bits;
}

// The suffix becomes part of the test name, so it must be unique per case and use only characters
// that are valid there, as in Aes128.
INSTANTIATE_TEST_SUITE_P(Nist, ApiEncryptionKeySizeTest, ::testing::ValuesIn(kKnownAnswers),
                         [](const auto& info) { return "Aes" + std::to_string(info.param.bits); });

// Each case spoils one parameter and keeps the other good, so a missing check on one cannot hide
// behind a failure of the other.
TEST(ApiEncryptionTest, KeyAndIvAreCheckedBeforeTheStreamIsRead) {
    const std::string goodIv = Encryption::ToBase64(Hex(kIv));
    const std::string goodKey = Encryption::ToBase64(std::vector<std::uint8_t>(32, 1));
    struct Case {
        const char* label;
        std::string key;
        std::string iv;
    };
    const Case cases[] = {
        {"20-byte key", Encryption::ToBase64(std::vector<std::uint8_t>(20, 1)), goodIv},
        {"empty key", "", goodIv},
        {"33-byte key", Encryption::ToBase64(std::vector<std::uint8_t>(33, 1)), goodIv},
        {"15-byte IV", goodKey, Encryption::ToBase64(std::vector<std::uint8_t>(15, 1))},
        {"17-byte IV", goodKey, Encryption::ToBase64(std::vector<std::uint8_t>(17, 1))},
        {"key not Base64", "not*base64!!", goodIv},
        {"IV not Base64", goodKey, "AAAAAAAAAAAAAAAAAAAAAA="},
    };
    for (const Case& c : cases) {
        // 32 bytes are two whole blocks, so the length of the data gives no reason to fail.
        std::istringstream stream(std::string(32, 'x'));
        EXPECT_THROW(Encryption::Decrypt(stream, c.key, c.iv), std::invalid_argument) << c.label;
        // tellg() is 0 only if nothing was consumed and the stream has not failed; after a failed
        // read it would be -1.
        EXPECT_EQ(stream.tellg(), 0) << c.label << ": the stream was read";
    }
    EXPECT_THROW(Encryption::Encrypt(Hex(kPlain), std::vector<std::uint8_t>(20, 1), Hex(kIv)),
                 std::invalid_argument);
}

// The decoded length belongs in the message, since it tells what is wrong with the key; the key
// text itself must stay out because messages end up in logs. Both halves are checked.
TEST(ApiEncryptionTest, ErrorMessagesNeverCarryTheKey) {
    const std::string key = "c2VjcmV0LWtleS10ZXh0MTIzNDU=";  // 20 bytes
    try {
        DecryptText(std::string(16, 'x'), key, Encryption::ToBase64(Hex(kIv)));
        FAIL() << "a 20-byte key was accepted";
    } catch (const std::invalid_argument& error) {
        EXPECT_EQ(std::string(error.what()).find(key), std::string::npos);
        EXPECT_NE(std::string(error.what()).find("20"), std::string::npos);
    }
}

TEST(ApiEncryptionTest, WrongKeyOrIncompleteBlocksFailTheDecryption) {
    // Fixed values keep the wrong-key case repeatable: about one wrong key in 256 yields a last
    // block that happens to end in valid padding, so random keys would make this test fail now and
    // then.
    const std::vector<std::uint8_t> key(32, 7);
    const std::vector<std::uint8_t> iv(16, 9);
    const std::vector<std::uint8_t> cipher = Encryption::Encrypt(Hex(kPlain), key, iv);
    const std::string iv64 = Encryption::ToBase64(iv);

    // A fixed wrong key whose last block does not end in valid padding.
    EXPECT_THROW(DecryptText(AsText(cipher), Encryption::ToBase64(std::vector<std::uint8_t>(32, 8)), iv64),
                 DecryptionError);
    // The whole cipher text has 80 bytes. 15, 17 and 79 leave a block incomplete; 0 is refused
    // too, because even empty plaintext encrypts to one block.
    for (std::size_t length : {0u, 15u, 17u, 79u}) {
        EXPECT_THROW(DecryptText(AsText(cipher).substr(0, length), Encryption::ToBase64(key), iv64),
                     DecryptionError)
            << length << " bytes";
    }
}

TEST(ApiEncryptionTest, DecryptsFromTheStreamsPositionToItsEnd) {
    const std::vector<std::uint8_t> key(16, 3);
    const std::vector<std::uint8_t> iv(16, 4);
    const std::vector<std::uint8_t> plain(5000, 0xA5);
    const std::vector<std::uint8_t> cipher = Encryption::Encrypt(plain, key, iv);

    // The six bytes of "prefix" are skipped by the seek. Decrypting from the start instead would
    // meet 5014 bytes, which is not a multiple of 16, so ignoring the position cannot go
    // unnoticed.
    std::istringstream stream("prefix" + AsText(cipher));
    stream.seekg(6);
    EXPECT_EQ(Encryption::Decrypt(stream, Encryption::ToBase64(key), Encryption::ToBase64(iv)), plain);

    // A stream of unknown length gives the same plaintext.
    ForwardOnlyBuffer buffer(cipher);
    // The stream only borrows the buffer, which therefore has to outlive it.
    std::istream forward(&buffer);
    EXPECT_EQ(Encryption::Decrypt(forward, Encryption::ToBase64(key), Encryption::ToBase64(iv)), plain);
}

// PKCS#7 always adds between 1 and 16 bytes, so no data becomes one block of padding alone, and
// decrypting it has to give an empty result and not an error.
TEST(ApiEncryptionTest, EmptyDataIsOnePaddingBlock) {
    const std::vector<std::uint8_t> key(24, 1);
    const std::vector<std::uint8_t> iv(16, 2);
    const std::vector<std::uint8_t> cipher = Encryption::Encrypt({}, key, iv);
    EXPECT_EQ(cipher.size(), 16u);
    EXPECT_TRUE(Encryption::Decrypt(cipher, key, iv).empty());
}

TEST(ApiEncryptionTest, Base64IsStandardAndStrict) {
    struct Case {
        std::string text;
        std::string bytes;
    };
    // The rows cover both padding lengths, no padding, and the last two characters of the
    // alphabet: fb ff bf splits into the 6-bit values 62, 63, 62, 63, which is "+/+/".
    const Case valid[] = {{"", ""},        {"Zg==", "f"},        {"Zm8=", "fo"},
                          {"Zm9v", "foo"}, {"Zm9vYg==", "foob"}, {"+/+/", "\xfb\xff\xbf"}};
    for (const Case& c : valid) {
        EXPECT_EQ(AsText(Encryption::FromBase64(c.text)), c.bytes) << c.text;
        EXPECT_EQ(Encryption::ToBase64(std::vector<std::uint8_t>(c.bytes.begin(), c.bytes.end())), c.text);
    }
    // Refused are missing or surplus padding, line breaks and spaces, two encodings joined
    // together, the URL-safe alphabet with - and _, and padding in front.
    for (const char* text : {"Zg=", "Zg", "Z===", "Zm9v\n", "Zm 9", "Zg==Zg==", "Zm-v", "Zm_v", "=Zm9"}) {
        EXPECT_THROW(Encryption::FromBase64(text), std::invalid_argument) << text;
    }
}

// ---- Random access to the plaintext of a package file ----

// A package file of `plain` encrypted with a 32-byte key, and its descriptor.
class CbcFileReaderTest : public ::testing::Test {
protected:
    // Encrypts, writes the file, then opens it, in that order, so the descriptor sees the complete
    // package. Call it once per test: fd_ holds a single descriptor, and that is the one TearDown
    // closes.
    void Write(const std::vector<std::uint8_t>& plain) {
        cipher_ = Encryption::Encrypt(plain, key_, iv_);
        Tavrisk::Testing::WriteAll(folder_ / "package", AsText(cipher_));
        fd_ = ::open((folder_ / "package").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd_, 0);
    }
    // The fixture owns the descriptor, not the readers, since a test may build several readers on
    // it. It stays -1 when Write never got as far as opening the file.
    void TearDown() override {
        if (fd_ >= 0)
            ::close(fd_);
    }
    std::string Key() const { return Encryption::ToBase64(key_); }
    std::string Iv() const { return Encryption::ToBase64(iv_); }

    std::vector<std::uint8_t> key_ = std::vector<std::uint8_t>(32, 0x42);
    std::vector<std::uint8_t> iv_ = std::vector<std::uint8_t>(16, 0x17);
    std::vector<std::uint8_t> cipher_;
    Tavrisk::Testing::TempFolder folder_;
    int fd_ = -1;
};

TEST_F(CbcFileReaderTest, ReadsAtAnyOffsetInAnyOrderAsTheWholeDecryptionGivesIt) {
    // Over two 1 MiB windows and a short last block.
    std::vector<std::uint8_t> plain((5u << 19) + 7);
    // The pattern repeats only after 2^21 bytes, and positions 2^20 apart differ in the top bit,
    // so data taken from the neighbouring 1 MiB window cannot pass as right.
    for (std::size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    Write(plain);
    Tavrisk::Api::CbcFileReader reader(fd_, cipher_.size(), Key(), Iv());
    // size() counts plaintext: 2,621,447 bytes here, while the file holds 2,621,456 because 9
    // bytes of padding fill the last block.
    ASSERT_EQ(reader.size(), plain.size());
    struct Read {
        std::uint64_t offset;
        std::size_t length;
    };
    // Forwards across window edges, backwards, unaligned, and past the end (cut at the end).
    const Read reads[] = {{0, 100},
                          {15, 2},
                          {(1u << 20) - 5, 40},
                          {1u << 20, 3u << 20},
                          {17, 1u << 20},
                          {plain.size() - 3, 10},
                          {plain.size(), 4},
                          {999'999, 1}};
    for (const Read& read : reads) {
        SCOPED_TRACE(read.offset);
        std::vector<std::uint8_t> out(read.length);
        const std::size_t got = reader.ReadAt(read.offset, out.data(), out.size());
        // A read is cut at the end of the plaintext: 10 bytes asked for at size - 3 give 3, and a
        // read that starts at the end gives 0, not an error. The first test also keeps the
        // subtraction from wrapping.
        const std::size_t expected =
            read.offset >= plain.size() ? 0 : std::min<std::size_t>(read.length, plain.size() - read.offset);
        ASSERT_EQ(got, expected);
        EXPECT_TRUE(std::equal(
            out.begin(), out.begin() + static_cast<long>(got),
            plain.begin() + static_cast<long>(std::min<std::uint64_t>(read.offset, plain.size()))));
    }
}

TEST_F(CbcFileReaderTest, AWrongKeyOrABrokenFileFailsBeforeAnythingIsRead) {
    // 5000 bytes encrypt to 5008. One byte less is no multiple of 16, whereas 32 more still is, so
    // that last size passes a check of the length alone and has to be caught by the read.
    Write(std::vector<std::uint8_t>(5000, 0xA5));
    // The padding is checked when the reader is made.
    EXPECT_THROW(Tavrisk::Api::CbcFileReader(fd_, cipher_.size(),
                                             Encryption::ToBase64(std::vector<std::uint8_t>(32, 8)), Iv()),
                 DecryptionError);
    EXPECT_THROW(Tavrisk::Api::CbcFileReader(fd_, cipher_.size() - 1, Key(), Iv()), DecryptionError);
    EXPECT_THROW(Tavrisk::Api::CbcFileReader(fd_, cipher_.size(),
                                             Encryption::ToBase64(std::vector<std::uint8_t>(20, 8)), Iv()),
                 std::invalid_argument);
    // A file shorter than the size it had when it was opened (it shrank) fails as a cut package does.
    EXPECT_THROW(Tavrisk::Api::CbcFileReader(fd_, cipher_.size() + 32, Key(), Iv()), DecryptionError);
    // The last argument is the window size. 24 bytes would end in the middle of a block, so it is
    // refused, while 64 is accepted below.
    EXPECT_THROW(Tavrisk::Api::CbcFileReader(fd_, cipher_.size(), Key(), Iv(), 24), std::invalid_argument);
}

// A package cut while it is read fails with the error of a package cut before (once a
// std::ios_base::failure, which the unpacking did not name). Small windows put the cut past the window the
// padding check read.
TEST_F(CbcFileReaderTest, AFileCutWhileItIsReadFailsAsACutPackage) {
    std::vector<std::uint8_t> plain(4096);
    for (std::size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<std::uint8_t>(i * 7);
    Write(plain);
    // The cipher text has 4112 bytes, so a 64-byte window at its end is far from the offsets read
    // below. The first read of 100 bytes needs more than one window.
    Tavrisk::Api::CbcFileReader reader(fd_, cipher_.size(), Key(), Iv(), 64);
    std::vector<std::uint8_t> out(100);
    ASSERT_EQ(reader.ReadAt(0, out.data(), out.size()), out.size());
    EXPECT_TRUE(std::equal(out.begin(), out.end(), plain.begin()));
    // Shrinks the same file in place, so the open descriptor sees the cut. Offset 3000 lies beyond
    // the 2048 bytes that remain, and no earlier read touched it.
    std::filesystem::resize_file(folder_ / "package", 2048);
    EXPECT_THROW(reader.ReadAt(3000, out.data(), out.size()), DecryptionError);
}

}  // namespace
