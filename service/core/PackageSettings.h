// PackageSettings: limits of the package unpacking (Api::Compression).
//
// `MaxUnpackedBytes` bounds what one package may unpack to, by the sizes its entries declare, so that a small
// package cannot fill the device: by default what the largest scan the viewer can load takes (2048 voxels a
// side of half floats, 16 GiB, and a VXL header) with 64 MiB of room for the files beside it. The test reset
// restores the default. Any thread (the unpacking reads it on a worker).
//
// `FreeSpaceMargin` is what an unpacking leaves free on the target's file system at the least: 1 % of the
// file system or 64 MiB, whichever is larger, so that a package that fits to the last block cannot leave
// the device without room for anything else.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace Tavrisk::Settings {

class PackageSettings {
public:
    PackageSettings() = delete;

    static constexpr std::uint64_t LargestScanBytes = 2ull * 2048 * 2048 * 2048 + 23;
    static constexpr std::uint64_t DefaultMaxUnpackedBytes = LargestScanBytes + (64ull << 20);

    // The largest sum of declared entry sizes a package may unpack to.
    static std::atomic<std::uint64_t>& MaxUnpackedBytes();

    static constexpr std::uint64_t MinFreeBytes = 64ull << 20;
    static constexpr std::uint64_t FreeSpaceMargin(std::uint64_t fileSystemBytes) {
        return std::max(fileSystemBytes / 100, MinFreeBytes);
    }
};

}  // namespace Tavrisk::Settings
