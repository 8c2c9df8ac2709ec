// libFuzzer target of a package as a download leaves it: a file, with its key and IV, through
// Compression::DecryptDecompressFolder, so that the decrypt-on-demand reader under libzip meets the
// fuzzer. An input is a mode byte, the key (16, 24, 32 or 20 bytes, by the mode's two low bits: 20 is no
// AES key), the 16-byte IV and the body. With bit 2 of the mode clear the body is an archive, encrypted here
// under that key and IV (so mutations reach the archive's records); set, the body is the package file as it
// stands (so they reach the padding and the blocks). Seeds: ArchiveSeeds in both forms. With
// TAVRISK_FUZZ_SEEDS naming a folder, the target writes its seeds there and ends.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <span>
#include <vector>

#include "fuzz/ArchiveSeeds.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/UnpackTarget.h"
#include "service/core/ApiEncryption.h"
#include "service/core/Compression.h"

namespace {

namespace fs = std::filesystem;
using Tavrisk::Api::Encryption;

constexpr std::array<std::size_t, 4> kKeySizes = {16, 24, 32, 20};
constexpr std::uint8_t kRaw = 1 << 2;
constexpr std::size_t kIvSize = 16;

struct Input {
    std::uint8_t mode = 0;
    std::vector<std::uint8_t> key, iv, body;
};

Input Split(const std::uint8_t* data, std::size_t size) {
    Input input;
    std::size_t at = 0;
    const auto take = [&](std::size_t count) {
        std::vector<std::uint8_t> part(count, 0);  // short inputs are filled with zeros
        const std::size_t have = std::min(count, size - at);
        std::copy_n(data + at, have, part.begin());
        at += have;
        return part;
    };
    if (size > 0)
        input.mode = data[at++];
    input.key = take(kKeySizes[input.mode & 3]);
    input.iv = take(kIvSize);
    input.body.assign(data + at, data + size);
    return input;
}

std::vector<std::uint8_t> Join(std::uint8_t mode, const std::vector<std::uint8_t>& key,
                               const std::vector<std::uint8_t>& iv, const std::vector<std::uint8_t>& body) {
    std::vector<std::uint8_t> joined{mode};
    joined.insert(joined.end(), key.begin(), key.end());
    joined.insert(joined.end(), iv.begin(), iv.end());
    joined.insert(joined.end(), body.begin(), body.end());
    return joined;
}

std::vector<std::vector<std::uint8_t>> Seeds() {
    std::vector<std::vector<std::uint8_t>> seeds;
    const std::vector<std::uint8_t> iv(kIvSize, 0x17);
    std::uint8_t keyKind = 0;
    for (const std::vector<std::uint8_t>& archive : Tavrisk::Fuzz::ArchiveSeeds()) {
        const std::vector<std::uint8_t> key(kKeySizes[keyKind], 0x5A);
        seeds.push_back(Join(keyKind, key, iv, archive));
        seeds.push_back(Join(keyKind | kRaw, key, iv, Encryption::Encrypt(archive, key, iv)));
        keyKind = static_cast<std::uint8_t>((keyKind + 1) % 3);  // the three AES key sizes in turn
    }
    return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Tavrisk::Fuzz::WriteSeedsIfAsked(Seeds());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Tavrisk::Fuzz::UnpackTarget target;
    const Input input = Split(data, size);
    std::vector<std::uint8_t> file = input.body;
    if (!(input.mode & kRaw) && input.key.size() != 20)
        file = Encryption::Encrypt(input.body, input.key, input.iv);
    const fs::path package = target.scratch.Write("package", file);
    std::error_code ignored;
    fs::remove_all(target.folder, ignored);
    try {
        Tavrisk::Api::Compression::DecryptDecompressFolder(
            package, Encryption::ToBase64(input.key), Encryption::ToBase64(input.iv), target.folder / "scan");
    } catch (const std::exception&) {
        // Wrong keys, cut or damaged packages and refused archives end this way; only crashes and sanitizer
        // reports are findings.
    }
    // Nothing may appear beside the scan folder, and the package stays.
    for (const auto& item : fs::directory_iterator(target.folder, ignored))
        if (item.path().filename() != "scan")
            std::abort();
    if (!fs::is_regular_file(package))
        std::abort();
    return 0;
}
