// libFuzzer target of the package unpacking: each input is taken as a decrypted package (a ZIP archive) and
// unpacked into a temporary folder, as Compression::DecryptDecompressFolder does after decrypting. Seeds:
// packages of ScanPackageMaker (a phantom scan, nested folders) and every archive of HostileArchives. With
// TAVRISK_FUZZ_SEEDS naming a folder, the target writes its seeds there and ends.
#include <unistd.h>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "fuzz/FuzzSeeds.h"
#include "service/core/Compression.h"
#include "service/core/PackageSettings.h"
#include "support/HostileArchives.h"
#include "support/PhantomScan.h"
#include "support/ScanPackageMaker.h"

namespace {

namespace fs = std::filesystem;
using Tavrisk::Support::HostileArchives;
using Tavrisk::Support::ScanPackageMaker;

std::vector<std::vector<std::uint8_t>> Seeds() {
    std::vector<std::vector<std::uint8_t>> seeds;
    Tavrisk::Support::PhantomScan::Options options;
    options.nx = 6;
    options.ny = 5;
    options.nz = 4;
    seeds.push_back(
        ScanPackageMaker::Zip({{"scan.vxl", Tavrisk::Support::PhantomScan::Bytes(options), false}}));
    seeds.push_back(ScanPackageMaker::Zip(
        {{"top/", {}, false}, {"top/mid/file.vxl", {'d', 'e', 'e', 'p'}, false}, {"side.vxl", {'s'}, true}}));
    for (HostileArchives::Archive& archive : HostileArchives::All())
        seeds.push_back(std::move(archive.bytes));
    return seeds;
}

struct Target {
    fs::path folder;
    Target() {
        folder = fs::temp_directory_path() / ("tavrisk-fuzz-unpack-" + std::to_string(::getpid()));
        // What one input may unpack to: enough for every seed, small enough for thousands of runs.
        Tavrisk::Settings::PackageSettings::MaxUnpackedBytes() = 16u << 20;
    }
    ~Target() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Tavrisk::Fuzz::WriteSeedsIfAsked(Seeds());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Target target;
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
