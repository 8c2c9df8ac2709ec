// PackageSettings: limits of the package unpacking (Api::Compression).
//
// `MaxUnpackedBytes` bounds what one package may unpack to, by the sizes its entries declare, so that a small
// package cannot fill the device; 64 GiB by default, far above any scan. The test reset restores the default.
// Any thread (the unpacking reads it on a worker).
#pragma once

#include <atomic>
#include <cstdint>

namespace Tavrisk::Settings {

class PackageSettings {
public:
    PackageSettings() = delete;

    static constexpr std::uint64_t DefaultMaxUnpackedBytes = 64ull << 30;

    // The largest sum of declared entry sizes a package may unpack to.
    static std::atomic<std::uint64_t>& MaxUnpackedBytes();
};

}  // namespace Tavrisk::Settings
