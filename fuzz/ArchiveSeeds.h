// ArchiveSeeds: the ZIP archives that the package targets start from: packages of ScanPackageMaker (a
// phantom scan, nested folders, a stored entry) and every archive of HostileArchives. Main thread only.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "support/HostileArchives.h"
#include "support/PhantomScan.h"
#include "support/ScanPackageMaker.h"

namespace Tavrisk::Fuzz {

inline std::vector<std::vector<std::uint8_t>> ArchiveSeeds() {
    using Support::ScanPackageMaker;
    std::vector<std::vector<std::uint8_t>> seeds;
    Support::PhantomScan::Options options;
    options.nx = 6;
    options.ny = 5;
    options.nz = 4;
    seeds.push_back(ScanPackageMaker::Zip({{"scan.vxl", Support::PhantomScan::Bytes(options), false}}));
    seeds.push_back(ScanPackageMaker::Zip(
        {{"top/", {}, false}, {"top/mid/file.vxl", {'d', 'e', 'e', 'p'}, false}, {"side.vxl", {'s'}, true}}));
    for (Support::HostileArchives::Archive& archive : Support::HostileArchives::All())
        seeds.push_back(std::move(archive.bytes));
    return seeds;
}

}  // namespace Tavrisk::Fuzz
