// VolumeHelper: volume processing for the transfer-function panel, spread over frames: the grayscale of a
// volume texture, its gradient magnitude, the two-dimensional value and gradient histogram with its capping,
// normalisation and colouring, and a separable Gaussian filter with its kernel.
//
// The routines are Engine::Routine coroutines that a component starts (or another routine awaits); each does
// its set-up step at once and then one plane (or slab) per frame, and hands its result back through the
// holders it is given, which must outlive it. A result array is stored in its holder at set-up, before it is
// filled; a holder left empty means the step failed. Arrays: a volume is indexed [x, y, z] (x fastest), a
// histogram [value cell, gradient cell], a kernel [axis, tap]. Main thread only.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/math/Color.h"
#include "viewer/data/Ref.h"

namespace Engine {
class Texture3D;
}

namespace Tavrisk {

class VolumeHelper {
public:
    VolumeHelper() = delete;

    // A volume of floats, x fastest.
    struct Volume3D {
        Volume3D(int nx, int ny, int nz)
            : nx(nx), ny(ny), nz(nz), values(static_cast<std::size_t>(nx) * ny * nz, 0.0f) {}
        std::size_t index(int x, int y, int z) const {
            return static_cast<std::size_t>(x) +
                   static_cast<std::size_t>(nx) * (y + static_cast<std::size_t>(ny) * z);
        }
        float& operator()(int x, int y, int z) { return values[index(x, y, z)]; }
        float operator()(int x, int y, int z) const { return values[index(x, y, z)]; }
        int nx, ny, nz;
        std::vector<float> values;
    };

    // A two-dimensional array [i, j] of n0 x n1 floats, i fastest: a histogram or a Gaussian kernel.
    struct Array2D {
        Array2D(int n0, int n1) : n0(n0), n1(n1), values(static_cast<std::size_t>(n0) * n1, 0.0f) {}
        float& operator()(int i, int j) {
            return values[static_cast<std::size_t>(i) + static_cast<std::size_t>(n0) * j];
        }
        float operator()(int i, int j) const {
            return values[static_cast<std::size_t>(i) + static_cast<std::size_t>(n0) * j];
        }
        int n0, n1;
        std::vector<float> values;
    };

    using VolumeRef = Ref<std::shared_ptr<Volume3D>>;
    using ArrayRef = Ref<std::shared_ptr<Array2D>>;

    // ---- Routines ----

    // grayscale[x, y, z] := the largest channel x weight of each texel. Only Alpha8, RGBA32, ARGB32,
    // RGBAHalf and RGBAFloat textures: any other format (RHalf, as VXL scans are stored) writes a log line
    // naming it and ends with `grayscale` empty and `completed` false.
    static Engine::Routine getGrayscaleFromVolume(std::shared_ptr<Engine::Texture3D> volume,
                                                  VolumeRef& grayscale, Engine::Color channelWeight,
                                                  Ref<bool>& completed);
    // Central differences over one voxel (not halved), neighbours clamped to the volume, the magnitude
    // capped at 1: the gradient the volume programs cut and look up by.
    static Engine::Routine getGradientFromGrayscale(std::shared_ptr<Volume3D> grayscale, VolumeRef& gradient,
                                                    Ref<bool>& completed);
    // Counts each voxel into cell (value x (cells - 1) + r1, gradient x (cells - 1) + r2), r1 and r2 drawn
    // from -0.75 to 0.75; values outside 0..1 count in the edge cells.
    static Engine::Routine generateHistogramFromVolume(std::shared_ptr<Volume3D> volume,
                                                       std::shared_ptr<Volume3D> gradient, int numCellsVolume,
                                                       int numCellsGradient, ArrayRef& histogram,
                                                       Ref<bool>& completed);
    // The three passes of a separable filter (x, y, z), one plane or slab per frame; the input array is one
    // of the two work arrays and is overwritten. A kernel not of 3 rows or of an even tap count logs and ends
    // with `completed` true and the volume unchanged.
    static Engine::Routine gaussFilt3D(VolumeRef& volumeRef, ArrayRef& kernelRef, Ref<bool>& completed);

    // ---- Post-processing ----

    // Five times the mean count of the cells of at least `threshold` (not finite when there are none).
    static float estimateCap(const Array2D& values, float voxelSum, float threshold);
    static void capOffHistogram(Array2D& values, float cap);
    // Cells to 0..1 by the smallest and largest; a histogram whose cells are all equal becomes all zeros.
    static void normalizeHistogram(Array2D& values);
    // Pixel (x, y) at y x n0 + x: `background` for a zero cell, else the colour map blended at the cell.
    static void mapGrayscaleHistogram2Color(const Array2D& grayscale,
                                            const std::vector<Engine::Color>& colorMap,
                                            const Engine::Color& background,
                                            std::vector<Engine::Color>& colors);

    // ---- Gaussian ----

    static float normpdf(float x, float mu, float sigm);
    static void normpdf(const std::vector<float>& x, std::vector<float>& y, float mu, float sigm);
    // Rows 0..2 (one per axis) of `kernelLen` taps at that axis's voxel spacing; an even length logs and
    // leaves `kernel` empty.
    static void createGaussKernel3D(int kernelLen, const std::array<float, 3>& voxDimSize, float sigma,
                                    std::shared_ptr<Array2D>& kernel);
};

}  // namespace Tavrisk
