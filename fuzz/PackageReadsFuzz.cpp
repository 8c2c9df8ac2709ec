// libFuzzer target of the decrypt-on-demand reader (Api::CbcFileReader) checked against the plaintext: each
// input gives a plaintext, which is encrypted into a file here, a read window and a script of reads at any
// offset, forwards, backwards and past the end, and every read must give exactly the plaintext's bytes. An
// input is: the window (16 x (1 + byte 0 % 64) bytes, so that small inputs cross many window edges), the key
// size (byte 1 % 3: 16, 24 or 32 bytes), the count of reads (byte 2 % 32), a cut (byte 3: with its high bit
// set, the file is cut to (byte 3 % 128) / 128 of its length after the reader is made, and reads may then
// also fail as a cut package does, never give other bytes), then per read a 16-bit offset and a 16-bit
// length (little-endian), then the plaintext. With TAVRISK_FUZZ_SEEDS naming a folder, the target writes its
// seeds there and ends.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "fuzz/FuzzSeeds.h"
#include "fuzz/ScratchFolder.h"
#include "service/core/ApiEncryption.h"

namespace {

namespace fs = std::filesystem;
using Tavrisk::Api::CbcFileReader;
using Tavrisk::Api::DecryptionError;
using Tavrisk::Api::Encryption;

constexpr std::size_t kHead = 4;
constexpr std::size_t kReadSize = 4;

std::vector<std::vector<std::uint8_t>> Seeds() {
    std::vector<std::vector<std::uint8_t>> seeds;
    const auto seed = [&](std::uint8_t window, std::uint8_t cut, std::vector<std::uint16_t> reads,
                          std::size_t plainSize) {
        std::vector<std::uint8_t> bytes{window, static_cast<std::uint8_t>(seeds.size() % 3),
                                        static_cast<std::uint8_t>(reads.size() / 2), cut};
        for (std::uint16_t value : reads) {
            bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(value >> 8));
        }
        for (std::size_t i = 0; i < plainSize; ++i)
            bytes.push_back(static_cast<std::uint8_t>(i * 31 + 7));
        seeds.push_back(bytes);
    };
    seed(0, 0, {0, 1, 15, 2, 16, 16}, 40);
    seed(3, 0, {0, 4096, 100, 3, 63, 2, 4000, 200, 64, 64}, 3000);
    seed(63, 0, {1023, 2, 1024, 1, 5, 2000, 2047, 10}, 2048);
    seed(1, 0x80 | 64, {0, 10, 900, 100, 10, 10}, 1000);
    seed(0, 0, {}, 0);
    return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Tavrisk::Fuzz::WriteSeedsIfAsked(Seeds());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Tavrisk::Fuzz::ScratchFolder scratch;
    if (size < kHead)
        return 0;
    const std::size_t window = 16 * (1 + data[0] % 64);
    const std::vector<std::uint8_t> key(16 + 8 * (data[1] % 3), 0x5A);
    const std::vector<std::uint8_t> iv(16, 0x17);
    const std::size_t reads = std::min<std::size_t>(data[2] % 32, (size - kHead) / kReadSize);
    const std::uint8_t cut = data[3];
    const std::uint8_t* script = data + kHead;
    const std::vector<std::uint8_t> plain(script + reads * kReadSize, data + size);

    const fs::path file = scratch.Write("package", Encryption::Encrypt(plain, key, iv));
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        std::abort();
    const std::uint64_t cipherSize = fs::file_size(file);
    {
        CbcFileReader reader(fd, cipherSize, Encryption::ToBase64(key), Encryption::ToBase64(iv), window);
        if (reader.size() != plain.size())
            std::abort();
        if (cut & 0x80)
            fs::resize_file(file, cipherSize * (cut & 0x7F) / 128);
        std::vector<std::uint8_t> out;
        for (std::size_t i = 0; i < reads; ++i) {
            const std::uint8_t* r = script + i * kReadSize;
            const std::uint64_t offset = static_cast<std::uint64_t>(r[0] | r[1] << 8);
            const std::size_t length = static_cast<std::size_t>(r[2] | r[3] << 8);
            out.assign(length, 0xEE);
            std::size_t got = 0;
            try {
                got = reader.ReadAt(offset, out.data(), out.size());
            } catch (const DecryptionError&) {
                if (!(cut & 0x80))
                    std::abort();  // only a cut file may fail
                continue;
            }
            const std::size_t expected =
                offset >= plain.size() ? 0 : std::min<std::size_t>(length, plain.size() - offset);
            if (got != expected ||
                !std::equal(out.begin(), out.begin() + static_cast<long>(got),
                            plain.begin() + static_cast<long>(std::min<std::uint64_t>(offset, plain.size()))))
                std::abort();
        }
    }
    ::close(fd);
    return 0;
}
