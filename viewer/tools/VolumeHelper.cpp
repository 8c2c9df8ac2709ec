/*
 * Turns a volume texture into the pieces of a value and gradient histogram, and smooths volumes
 * with a separable kernel. The grayscale array feeds the gradient routine, and both feed the
 * histogram, which can then be capped, normalised and mapped to colours. The routines suspend
 * before each plane or slab, and they publish a result array before filling it, so a caller has to
 * wait for `completed` rather than for a non-null holder. createGaussKernel3D makes the kernel
 * that gaussFilt3D takes, unnormalised, as the filter scales each row itself.
 */
#include "viewer/tools/VolumeHelper.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/graphics/Texture3D.h"
#include "engine/graphics/TextureFormat.h"
#include "engine/math/Random.h"

namespace Tavrisk {
namespace {

using Engine::Color;
using Engine::NextFrame;
using Engine::Routine;
using Engine::TextureFormat;

// Formats not listed are refused by getGrayscaleFromVolume before it reads any texel.
bool HasGrayscale(TextureFormat format) {
    switch (format) {
        case TextureFormat::Alpha8:
        case TextureFormat::RGBA32:
        case TextureFormat::ARGB32:
        case TextureFormat::RGBAHalf:
        case TextureFormat::RGBAFloat:
            return true;
        default:
            return false;
    }
}

// The cell of a scaled value: truncated toward zero and kept inside 0..cells - 1, so values outside 0..1 (or
// not numbers) count in the edge cells instead of outside the histogram.
int CellOf(float scaled, int cells) {
    // Written as a negation so that NaN lands here too. Both range tests come before the cast,
    // because converting NaN or an out-of-range float to int is undefined.
    if (!(scaled >= 1.0f))
        return 0;
    // With 256 cells, 254.9 falls through and gives 254, while 255.2 gives 255. With a single cell
    // the result is 0 either way.
    if (scaled >= static_cast<float>(cells - 1))
        return cells - 1;
    return static_cast<int>(scaled);
}

// One slab of a pass of the separable filter along `axis` (kernel row `axis`, half width h): taps that fall
// outside the volume are left out, not renormalised.
void FilterSlab(const VolumeHelper::Volume3D& in, VolumeHelper::Volume3D& out, const VolumeHelper::Array2D& k,
                int axis, int slab, int h) {
    // `in` and `out` must be different arrays: neighbours are still read from `in` after their own
    // results are written.
    const int n[3] = {in.nx, in.ny, in.nz};
    const int length = n[axis];
    // The slab fixes z for the x pass, x for the y pass and y for the z pass; the other two run.
    const int fixed = axis == 0 ? 2 : axis - 1;
    // The three axis numbers add up to 3, so this is the remaining one: for the y pass, fixed is 0
    // and other is 2.
    const int other = 3 - axis - fixed;
    int p[3] = {0, 0, 0};
    p[fixed] = slab;
    for (p[other] = 0; p[other] < n[other]; ++p[other])
        for (int c = 0; c < length; ++c) {
            float sum = 0.0f;
            int q[3] = {p[0], p[1], p[2]};
            // The kernel index h + i - c stays within 0..2h. At c = 0 with h = 1 only taps 1 and 2
            // are used, so voxels at the border come out lower than the same values inside.
            for (int i = std::max(c - h, 0); i <= std::min(c + h, length - 1); ++i) {
                q[axis] = i;
                sum += in(q[0], q[1], q[2]) * k(axis, h + i - c);
            }
            q[axis] = c;
            out(q[0], q[1], q[2]) = sum;
        }
}

// Alpha is blended like the colour channels, and t = 0 gives `a`.
Color Blend(const Color& a, const Color& b, float t) {
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

}  // namespace

// ---- Routines ----

Routine VolumeHelper::getGrayscaleFromVolume(std::shared_ptr<Engine::Texture3D> volume, VolumeRef& grayscale,
                                             Color channelWeight, Ref<bool>& completed) {
    // Cleared first, so every early return below leaves it false.
    completed.value = false;
    if (!volume)
        co_return;
    if (!HasGrayscale(volume->format())) {
        Engine::Log::Write("Error in VolumeHelper.getGrayscaleFromVolume(): " +
                           std::string(Engine::ToString(volume->format())) +
                           " is not supported. Use Alpha8, RGBA32, ARGB32, RGBAHalf or RGBAFloat.");
        co_return;
    }
    const int nx = volume->width(), ny = volume->height(), nz = volume->depth();
    // Copied once before the first suspension, so the frames that follow work on one fixed set of
    // texels.
    const std::vector<Color> texels = volume->GetPixels();
    // The loop below advances one running texel index without checking it, which is only valid if
    // the sizes agree.
    if (texels.size() != static_cast<std::size_t>(nx) * ny * nz)
        co_return;
    auto gray = std::make_shared<Volume3D>(nx, ny, nz);
    grayscale.value = gray;
    // Refers to the by-value parameter, which lives in the coroutine's frame and so outlasts the
    // suspensions.
    const Color& w = channelWeight;
    std::size_t texel = 0;
    for (int z = 0; z < nz; ++z) {
        co_await NextFrame();
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x, ++texel) {
                // A texel (0.2, 0.8, 0.4, 1) with weights (1, 0.5, 1, 0) gives max(0.2, 0.4, 0.4,
                // 0) = 0.4.
                const Color& c = texels[texel];
                (*gray)(x, y, z) = std::max({c.r * w.r, c.g * w.g, c.b * w.b, c.a * w.a});
            }
    }
    completed.value = true;
}

Routine VolumeHelper::getGradientFromGrayscale(std::shared_ptr<Volume3D> grayscale, VolumeRef& gradient,
                                               Ref<bool>& completed) {
    completed.value = false;
    if (!grayscale)
        co_return;
    // The reference stays valid across frames because the shared_ptr parameter keeps the array
    // alive.
    const Volume3D& g = *grayscale;
    const int nx = g.nx, ny = g.ny, nz = g.nz;
    auto out = std::make_shared<Volume3D>(nx, ny, nz);
    gradient.value = out;
    for (int z = 0; z < nz; ++z) {
        co_await NextFrame();
        // On a ramp of 0.1 per voxel an inner plane sees a difference of 0.2 and a border plane
        // 0.1. A volume one voxel deep has z0 == z1 and so no z part.
        const int z0 = std::max(z - 1, 0), z1 = std::min(z + 1, nz - 1);
        for (int y = 0; y < ny; ++y) {
            const int y0 = std::max(y - 1, 0), y1 = std::min(y + 1, ny - 1);
            for (int x = 0; x < nx; ++x) {
                const int x0 = std::max(x - 1, 0), x1 = std::min(x + 1, nx - 1);
                const float dx = g(x1, y, z) - g(x0, y, z);
                const float dy = g(x, y1, z) - g(x, y0, z);
                const float dz = g(x, y, z1) - g(x, y, z0);
                (*out)(x, y, z) = std::min(std::sqrt(dx * dx + dy * dy + dz * dz), 1.0f);
            }
        }
    }
    completed.value = true;
}

Routine VolumeHelper::generateHistogramFromVolume(std::shared_ptr<Volume3D> volume,
                                                  std::shared_ptr<Volume3D> gradient, int numCellsVolume,
                                                  int numCellsGradient, ArrayRef& histogram,
                                                  Ref<bool>& completed) {
    completed.value = false;
    if (!volume || !gradient || numCellsVolume < 1 || numCellsGradient < 1)
        co_return;
    // The loops index both volumes with the same x, y, z, so a smaller gradient would be read out
    // of bounds.
    if (gradient->nx != volume->nx || gradient->ny != volume->ny || gradient->nz != volume->nz) {
        Engine::Log::Write(
            "Error in VolumeHelper.generateHistogramFromVolume(): the value and gradient "
            "volumes differ in size");
        co_return;
    }
    auto hist = std::make_shared<Array2D>(numCellsVolume, numCellsGradient);
    histogram.value = hist;
    const auto scaleVolume = static_cast<float>(numCellsVolume - 1);
    const auto scaleGradient = static_cast<float>(numCellsGradient - 1);
    for (int z = 0; z < volume->nz; ++z) {
        co_await NextFrame();
        for (int y = 0; y < volume->ny; ++y)
            for (int x = 0; x < volume->nx; ++x) {
                // The random shift spreads a value over neighbouring cells: 0.5 with 256 cells
                // scales to 127.5 and can count in cell 126, 127 or 128. Each voxel still counts
                // exactly once, but repeated runs can differ in detail.
                const float r1 = Engine::Random::Range(-0.75f, 0.75f);
                const float r2 = Engine::Random::Range(-0.75f, 0.75f);
                const int i = CellOf((*volume)(x, y, z) * scaleVolume + r1, numCellsVolume);
                const int j = CellOf((*gradient)(x, y, z) * scaleGradient + r2, numCellsGradient);
                (*hist)(i, j) += 1.0f;
            }
    }
    completed.value = true;
}

Routine VolumeHelper::gaussFilt3D(VolumeRef& volumeRef, ArrayRef& kernelRef, Ref<bool>& completed) {
    completed.value = false;
    const std::shared_ptr<Array2D> kernel = kernelRef.value;
    std::shared_ptr<Volume3D> in = volumeRef.value;
    if (!kernel || kernel->n0 != 3) {
        Engine::Log::Write("Error in gaussFilt3D: Wrong kernel dimensions: " +
                           std::to_string(kernel ? kernel->n0 : 0));
        // Failure sets `completed` here, unlike in the routines above, so a caller waiting on it
        // goes on with the volume it had.
        completed.value = true;
        co_return;
    }
    const int taps = kernel->n1;
    if (taps % 2 == 0) {
        Engine::Log::Write("Error in gaussFilt3D: Kernels need to be odd: " + std::to_string(taps));
        completed.value = true;
        co_return;
    }
    if (!in) {
        completed.value = true;
        co_return;
    }
    // Each row is scaled to a sum of 1 so that the filter keeps the overall level. This changes
    // the caller's kernel in place; a row summing to 0 is left as it is.
    for (int axis = 0; axis < 3; ++axis) {
        float sum = 0.0f;
        for (int t = 0; t < taps; ++t)
            sum += (*kernel)(axis, t);
        if (sum != 0.0f)
            for (int t = 0; t < taps; ++t)
                (*kernel)(axis, t) /= sum;
    }
    const int h = taps / 2;
    const int nx = in->nx, ny = in->ny, nz = in->nz;
    auto out = std::make_shared<Volume3D>(nx, ny, nz);
    const Array2D& k = *kernel;

    // Along x one plane z per frame, along y one x-slab, along z one y-slab; the arrays change roles between.
    const int slabs[3] = {nz, nx, ny};
    for (int axis = 0; axis < 3; ++axis) {
        // Each pass reads what the previous one wrote. The y pass therefore writes into the
        // caller's original array, which holds partial results from then on, and the z pass ends
        // in the newly allocated one.
        if (axis > 0)
            std::swap(in, out);
        for (int slab = 0; slab < slabs[axis]; ++slab) {
            co_await NextFrame();
            FilterSlab(*in, *out, k, axis, slab, h);
        }
    }
    volumeRef.value = out;
    completed.value = true;
}

// ---- Post-processing ----

float VolumeHelper::estimateCap(const Array2D& values, float voxelSum, float threshold) {
    // With voxelSum 1000 and 50 cells at or above the threshold, the cap is 1000 / 50 * 5 = 100.
    const auto count = std::count_if(values.values.begin(), values.values.end(),
                                     [threshold](float v) { return v >= threshold; });
    return voxelSum / static_cast<float>(count) * 5.0f;
}

// Capping before normalizeHistogram keeps one peak from flattening the rest: of cells 0, 10 and
// 1000, a cap of 50 makes the middle one 0.2 instead of 0.01. An infinite or NaN cap changes
// nothing, given this argument order of std::min.
void VolumeHelper::capOffHistogram(Array2D& values, float cap) {
    for (float& v : values.values)
        v = std::min(v, cap);
}

void VolumeHelper::normalizeHistogram(Array2D& values) {
    if (values.values.empty())
        return;
    const auto [lo, hi] = std::minmax_element(values.values.begin(), values.values.end());
    // Read out before the cells are rewritten, since lo and hi point into the same array. Cells 2,
    // 4 and 10 become 0, 0.25 and 1.
    const float min = *lo, range = *hi - *lo;
    // A flat histogram has no range to spread: it shows as empty rather than as 0 / 0.
    if (!(range > 0.0f) || !std::isfinite(range)) {
        std::fill(values.values.begin(), values.values.end(), 0.0f);
        return;
    }
    for (float& v : values.values)
        v = (v - min) / range;
}

void VolumeHelper::mapGrayscaleHistogram2Color(const Array2D& grayscale, const std::vector<Color>& colorMap,
                                               const Color& background, std::vector<Color>& colors) {
    colors.assign(grayscale.values.size(), background);
    const int n = static_cast<int>(colorMap.size());
    // An empty map leaves the whole image in the background colour.
    if (n == 0)
        return;
    for (int y = 0; y < grayscale.n1; ++y)
        for (int x = 0; x < grayscale.n0; ++x) {
            const float v = grayscale(x, y);
            if (v == 0.0f)
                continue;
            // With five colours, 0.6 gives p = 2.4, so f = 2 and t = 0.4: four tenths of the way
            // from colour 2 to colour 3.
            const float p = std::abs(v * static_cast<float>(n - 1));
            // Values of 1 and above take the last colour, where both blend partners are the same
            // entry; NaN falls through to colour 0, with t forced to 0 below.
            const int f = p >= static_cast<float>(n - 1) ? n - 1 : (p >= 0.0f ? static_cast<int>(p) : 0);
            const float t = std::clamp(p - static_cast<float>(f), 0.0f, 1.0f);
            colors[static_cast<std::size_t>(y) * grayscale.n0 + x] =
                Blend(colorMap[f], colorMap[std::min(f + 1, n - 1)], std::isnan(t) ? 0.0f : t);
        }
}

// ---- Gaussian ----

float VolumeHelper::normpdf(float x, float mu, float sigm) {
    // Highest at x = mu, where it is 0.3989423 / sigm, so sigm must not be zero.
    return 0.3989423f / sigm * std::exp(-(x - mu) * (x - mu) / (2.0f * sigm * sigm));
}

void VolumeHelper::normpdf(const std::vector<float>& x, std::vector<float>& y, float mu, float sigm) {
    // `y` takes the length of `x`, whatever it held before.
    y.resize(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        y[i] = normpdf(x[i], mu, sigm);
}

void VolumeHelper::createGaussKernel3D(int kernelLen, const std::array<float, 3>& voxDimSize, float sigma,
                                       std::shared_ptr<Array2D>& kernel) {
    // An odd length gives a middle tap for the voxel itself. The second test also catches negative
    // odd lengths, whose remainder is -1.
    if (kernelLen % 2 == 0 || kernelLen < 1) {
        Engine::Log::Write("Error in createGaussKernel3D: kernelLen needs to be odd");
        kernel = nullptr;
        return;
    }
    kernel = std::make_shared<Array2D>(3, kernelLen);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < kernelLen; ++j) {
            // Taps lie symmetrically around 0 in voxel-size units: length 5 at spacing 2 samples
            // -4, -2, 0, 2 and 4. Sigma is therefore in the same unit as voxDimSize.
            const float s = voxDimSize[static_cast<std::size_t>(i)];
            (*kernel)(i, j) = normpdf(
                s * static_cast<float>(j) - static_cast<float>(kernelLen - 1) * 0.5f * s, 0.0f, sigma);
        }
}

}  // namespace Tavrisk
