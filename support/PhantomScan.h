// PhantomScan: makes VXL scan files for tests, benchmarks and the demo.
//
// A VXL file is a 23-byte little-endian header (5 leading bytes, three float voxel sizes, three 16-bit signed
// voxel counts) followed by the voxels as half floats, x fastest, then y, then z. The phantom is asymmetric
// so that a flip or a swapped axis shows: a sphere of value 1 left of centre (centre at 35 %, 50 %, 50 % of
// the extents, radius 25 % of the smallest extent) and a block of value 0.5 in the upper right, near the
// front (x 60-85 %, y 60-90 %, z 20-50 %), on a background of 0. Like every phantom of support/, it is
// sampled as a scanner sees a scene: each edge blurred by a Gaussian of `EdgeBlur` voxels (see `Inside`), so
// that values ramp over a voxel or two instead of stepping between two voxels, whose terraces the ray
// caster would draw as rings. With `noise` set, every voxel gets random
// mantissa bits (the low 6, seeded, so the same options give the same bytes), which makes the file compress
// to roughly half. Stateless; any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace Tavrisk::Support {

class PhantomScan {
public:
    struct Options {
        int nx = 32, ny = 24, nz = 16;  // voxel counts, 1 to 32767
        float dx = 1.0f, dy = 1.0f, dz = 1.0f;
        bool noise = false;
        std::uint32_t seed = 1;
    };

    static constexpr std::size_t HeaderSize = 23;

    // The standard deviation, in voxels, of the blur of every phantom edge.
    static constexpr float EdgeBlur = 0.7f;
    // Four standard deviations: beyond, the blur's tail (below 4e-5 of the step) is cut, and a voxel is
    // wholly inside or outside, which keeps the background exact zeros and lets the makers skip the blur.
    static constexpr float EdgeReach = 4.0f * EdgeBlur;

    // The share of a voxel inside a surface that lies `distance` voxels from the voxel's centre (negative
    // inside): the step of the surface, taken as flat at this scale, blurred by `EdgeBlur`. 0.5 on the
    // surface, exactly 1 or 0 beyond `EdgeReach`.
    static float Inside(float distance);

    // The pattern's value at a voxel (before any noise).
    static float Value(const Options& options, int x, int y, int z);
    // The whole file's bytes.
    static std::vector<std::uint8_t> Bytes(const Options& options);
    // Writes the file (replacing one that exists); std::filesystem::filesystem_error when it cannot.
    static void Write(const std::filesystem::path& file, const Options& options);
};

}  // namespace Tavrisk::Support
