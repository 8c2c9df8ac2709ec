// libFuzzer target of the package unpacking: each input is taken as a decrypted package (a ZIP archive) in
// memory and unpacked into a scratch folder. Seeds: ArchiveSeeds. With TAVRISK_FUZZ_SEEDS naming a folder,
// the target writes its seeds there and ends.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <span>

#include "fuzz/ArchiveSeeds.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/UnpackTarget.h"
#include "service/core/Compression.h"

namespace {

namespace fs = std::filesystem;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Tavrisk::Fuzz::WriteSeedsIfAsked(Tavrisk::Fuzz::ArchiveSeeds());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Tavrisk::Fuzz::UnpackTarget target;
    std::error_code ignored;
    fs::remove_all(target.folder, ignored);
    try {
        Tavrisk::Api::Compression::Unpack(std::span<const std::uint8_t>(data, size), target.folder / "scan");
    } catch (const std::exception&) {
        // Refusals and damaged archives end this way; only crashes and sanitizer reports are findings.
    }
    // Nothing may appear beside the scan folder.
    for (const auto& item : fs::directory_iterator(target.folder, ignored))
        if (item.path().filename() != "scan")
            std::abort();
    return 0;
}
