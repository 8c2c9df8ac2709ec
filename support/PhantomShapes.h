// PhantomShapes: three more phantom VXL scans, on a cubic grid of N x N x N voxels, for tests, benchmarks,
// the demo and `tavrisk phantom`:
//   - sphere: value 1 inside a centred ball of radius 0.4 N voxels, 0 outside; voxel size 1.
//   - ramp:   value x / (N - 1) along x (0 at the first column, 1 at the last; 0 everywhere when N is 1), the
//             same on every row and slice; voxel size 1. Shows the value window and the x direction.
//   - head:   a head-sized test object: the grid spans 240 mm on each axis (voxel size 240 / N mm), holding
//             an ellipsoidal skull of value 1 (semi-axes 80, 100 and 110 mm along x, y, z, 10 mm thick)
//             around a brain of value 0.4, two ventricles of value 0.1 side by side, and a marker bead of
//             value 0.8 on the +x side near the top, so that a mirrored or turned view shows.
// Every edge is blurred over a voxel or two as a scanner's resolution blurs it (PhantomScan::Inside), so a
// voxel across one holds the blend of both sides; away from edges the values are exactly those above.
// The file layout is PhantomScan's (a 23-byte header, then half floats, x fastest). Writing streams slice by
// slice, so a 512^3 phantom (256 MiB) needs about one slice of memory. Stateless; any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace Tavrisk::Support {

class PhantomShapes {
public:
    enum class Kind { Sphere, Ramp, Head };

    // The largest grid: the viewer reads at most 2048 voxels per axis.
    static constexpr int MaxSize = 2048;

    // "sphere", "ramp" or "head"; none for anything else.
    static std::optional<Kind> ParseKind(std::string_view name);
    static std::string_view Name(Kind kind);

    // The voxel size (the same on every axis) of a grid of `size`.
    static float VoxelSize(Kind kind, int size);
    // The shape's value at voxel (x, y, z) of a grid of `size`.
    static float Value(Kind kind, int size, int x, int y, int z);

    // The whole file's bytes (for small grids). std::invalid_argument for a size outside 1 to MaxSize.
    static std::vector<std::uint8_t> Bytes(Kind kind, int size);
    // Writes the file (replacing one that exists), slice by slice. std::invalid_argument as above,
    // std::filesystem::filesystem_error when it cannot be written.
    static void Write(const std::filesystem::path& file, Kind kind, int size);
};

}  // namespace Tavrisk::Support
