#include "support/PhantomScan.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <random>
#include <stdexcept>
#include <system_error>

#include "engine/math/Half.h"

namespace Tavrisk::Support {

namespace {

void PutLe(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

void Check(const PhantomScan::Options& options) {
    for (int count : {options.nx, options.ny, options.nz}) {
        if (count < 1 || count > 32767) {
            throw std::invalid_argument("PhantomScan: voxel counts must lie between 1 and 32767.");
        }
    }
}

}  // namespace

float PhantomScan::Inside(float distance) {
    if (distance <= -EdgeReach)
        return 1.0f;
    if (distance >= EdgeReach)
        return 0.0f;
    // The Gaussian's cumulative share beyond the surface.
    return 0.5f * std::erfc(distance / (EdgeBlur * std::numbers::sqrt2_v<float>));
}

float PhantomScan::Value(const Options& options, int x, int y, int z) {
    // Voxel centres in voxels; both shapes are measured in voxels so that their edges blur alike on every
    // axis whatever the counts.
    const float px = static_cast<float>(x) + 0.5f;
    const float py = static_cast<float>(y) + 0.5f;
    const float pz = static_cast<float>(z) + 0.5f;
    // A box's blur is the product of its three slabs' (the Gaussian is separable), each slab the share
    // inside both of its faces.
    const auto slab = [](float p, float from, float to) {
        return std::max(Inside(from - p) + Inside(p - to) - 1.0f, 0.0f);
    };
    const float block =
        slab(px, 0.60f * static_cast<float>(options.nx), 0.85f * static_cast<float>(options.nx)) *
        slab(py, 0.60f * static_cast<float>(options.ny), 0.90f * static_cast<float>(options.ny)) *
        slab(pz, 0.20f * static_cast<float>(options.nz), 0.50f * static_cast<float>(options.nz));
    const float cx = 0.35f * static_cast<float>(options.nx);
    const float cy = 0.50f * static_cast<float>(options.ny);
    const float cz = 0.50f * static_cast<float>(options.nz);
    const float radius = 0.25f * static_cast<float>(std::min({options.nx, options.ny, options.nz}));
    const float sphere = Inside(std::hypot(px - cx, py - cy, pz - cz) - radius);
    // The block lies over the sphere where the two meet.
    return sphere + (0.5f - sphere) * block;
}

std::vector<std::uint8_t> PhantomScan::Bytes(const Options& options) {
    Check(options);
    const std::size_t voxels = static_cast<std::size_t>(options.nx) * static_cast<std::size_t>(options.ny) *
                               static_cast<std::size_t>(options.nz);
    std::vector<std::uint8_t> out(HeaderSize + 2 * voxels);
    // The 5 leading bytes are not read by anything; they stay zero.
    PutLe(out, 5, std::bit_cast<std::uint32_t>(options.dx), 4);
    PutLe(out, 9, std::bit_cast<std::uint32_t>(options.dy), 4);
    PutLe(out, 13, std::bit_cast<std::uint32_t>(options.dz), 4);
    PutLe(out, 17, static_cast<std::uint32_t>(options.nx), 2);
    PutLe(out, 19, static_cast<std::uint32_t>(options.ny), 2);
    PutLe(out, 21, static_cast<std::uint32_t>(options.nz), 2);

    std::mt19937 random(options.seed);
    std::vector<float> row(static_cast<std::size_t>(options.nx));
    std::vector<std::uint16_t> halves(row.size());
    std::size_t at = HeaderSize;
    for (int z = 0; z < options.nz; ++z) {
        for (int y = 0; y < options.ny; ++y) {
            for (int x = 0; x < options.nx; ++x) {
                row[static_cast<std::size_t>(x)] = Value(options, x, y, z);
            }
            Engine::Half::FromFloats(row, halves);
            for (std::uint16_t& half : halves) {
                if (options.noise) {
                    // The low 6 of the 10 mantissa bits: small in value, incompressible in bits. The
                    // background becomes tiny subnormals rather than exact zeros.
                    half = static_cast<std::uint16_t>((half & 0xFFC0u) | (random() & 0x3Fu));
                }
                out[at++] = static_cast<std::uint8_t>(half & 0xFFu);
                out[at++] = static_cast<std::uint8_t>(half >> 8);
            }
        }
    }
    return out;
}

void PhantomScan::Write(const std::filesystem::path& file, const Options& options) {
    const std::vector<std::uint8_t> bytes = Bytes(options);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        throw std::filesystem::filesystem_error(
            "PhantomScan: cannot write the file", file,
            std::error_code(errno ? errno : EIO, std::generic_category()));
    }
}

}  // namespace Tavrisk::Support
