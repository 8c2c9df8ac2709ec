// ScanPackageMaker: makes scan packages as the scan store serves them, for tests, benchmarks and the demo.
//
// A package is a ZIP archive encrypted with AES in CBC mode (PKCS#7 padding) under a fresh random key and
// initialisation vector; the key and IV come back as the Base64 texts the scan store hands out beside the
// download address. Archives are written with libzip; entries are taken as given (names are not checked), so
// that hostile archives can be made too. Stateless; any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "support/PhantomScan.h"

namespace Tavrisk::Support {

class ScanPackageMaker {
public:
    // One archive entry: a name ending in "/" is a folder entry (its data is ignored).
    struct ZipEntry {
        std::string name;
        std::vector<std::uint8_t> data;
        bool stored = false;  // true: no compression
    };

    struct Package {
        std::vector<std::uint8_t> bytes;  // the encrypted archive
        std::string key;                  // Base64
        std::string iv;                   // Base64
    };

    // A ZIP archive of `entries`, in their order. `level` is the deflate level (1 fastest .. 9 smallest).
    static std::vector<std::uint8_t> Zip(const std::vector<ZipEntry>& entries, int level = 6);

    // Encrypts `plain` under a random key of `keyBytes` bytes (16, 24 or 32) and a random IV.
    static Package Seal(std::span<const std::uint8_t> plain, std::size_t keyBytes = 32);

    // A package holding one phantom VXL scan under `entryName`.
    static Package Phantom(const PhantomScan::Options& options, const std::string& entryName = "scan.vxl",
                           int level = 6);

    // Writes `package.bytes` to `file` (replacing one that exists).
    static void WriteFile(const std::filesystem::path& file, const Package& package);
};

}  // namespace Tavrisk::Support
