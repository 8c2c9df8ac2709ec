// Helpers of the viewer's file tests: VXL files with any header, and the shared TempFolder they go in.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/PhantomScan.h"
#include "tests/support/TempFolder.h"

namespace Tavrisk::Testing {

// The header's voxel counts, as the file stores them (16-bit signed).
inline void SetCounts(std::vector<std::uint8_t>& bytes, int nx, int ny, int nz) {
    const int counts[] = {nx, ny, nz};
    for (int i = 0; i < 3; ++i) {
        const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(counts[i]));
        bytes[17 + 2 * i] = static_cast<std::uint8_t>(v & 0xFF);
        bytes[18 + 2 * i] = static_cast<std::uint8_t>(v >> 8);
    }
}

inline void WriteBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << file;
}

// A phantom scan of nx x ny x nz voxels written to `file`; its bytes.
inline std::vector<std::uint8_t> WritePhantom(const std::filesystem::path& file, int nx, int ny, int nz,
                                              float dx = 1.0f, float dy = 1.0f, float dz = 1.0f) {
    Support::PhantomScan::Options options;
    options.nx = nx;
    options.ny = ny;
    options.nz = nz;
    options.dx = dx;
    options.dy = dy;
    options.dz = dz;
    std::vector<std::uint8_t> bytes = Support::PhantomScan::Bytes(options);
    WriteBytes(file, bytes);
    return bytes;
}

}  // namespace Tavrisk::Testing
