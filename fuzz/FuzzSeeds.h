// FuzzSeeds: how a fuzz target hands out its seeds. `make fuzz` runs each target once with
// TAVRISK_FUZZ_SEEDS naming a folder; the target writes its seeds there (seed-0, seed-1, ...) and ends, so
// the seeds come from the project's own fixture makers and never go stale. Main thread only.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Tavrisk::Fuzz {

inline void WriteSeedsIfAsked(const std::vector<std::vector<std::uint8_t>>& seeds) {
    const char* folder = std::getenv("TAVRISK_FUZZ_SEEDS");
    if (folder == nullptr)
        return;
    std::filesystem::create_directories(folder);
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        std::ofstream out(std::filesystem::path(folder) / ("seed-" + std::to_string(i)), std::ios::binary);
        out.write(reinterpret_cast<const char*>(seeds[i].data()),
                  static_cast<std::streamsize>(seeds[i].size()));
        if (!out)
            std::exit(1);
    }
    std::exit(0);
}

}  // namespace Tavrisk::Fuzz
