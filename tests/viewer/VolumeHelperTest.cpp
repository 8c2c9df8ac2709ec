/*
 * Checks the volume helpers for grayscale, gradient, histogram, histogram post-processing and
 * Gaussian filtering against values small enough to work out by hand. The work on whole volumes is
 * done by routines that spread it over frames; Run starts one on a bare component and steps the
 * scene until it ends. Their results come back through reference holders, with a separate done
 * flag, so tests read the holder after Run returns. The post-processing and kernel functions are
 * plain calls and need no scene.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <numeric>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/graphics/Texture3D.h"
#include "engine/math/Random.h"
#include "tests/support/SceneFixture.h"
#include "viewer/tools/VolumeHelper.h"

namespace Tavrisk {
namespace {

using Engine::Color;
using Engine::Texture3D;
using Engine::TextureFormat;
using Volume3D = VolumeHelper::Volume3D;
using Array2D = VolumeHelper::Array2D;

// An RGBA32 texture whose texel (x, y, z) is `texel(x, y, z)` (bytes r, g, b, a).
std::shared_ptr<Texture3D> Rgba32(int nx, int ny, int nz,
                                  const std::function<std::array<std::uint8_t, 4>(int, int, int)>& texel) {
    auto texture = Texture3D::Create(nx, ny, nz, TextureFormat::RGBA32);
    std::vector<std::uint8_t> bytes;
    // x runs fastest, then y, then z, with four bytes per texel. Swapping the loops would keep the
    // byte count right but move the texels.
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x) {
                const auto t = texel(x, y, z);
                bytes.insert(bytes.end(), t.begin(), t.end());
            }
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(texture->SetPixelData(std::move(bytes)));
    return texture;
}

// Adds nothing of its own; routines are started on a component, and this one exists to host them.
class Runner : public Engine::Component {};

class VolumeHelperTest : public Engine::Testing::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        runner_ = scene().CreateObject("runner")->AddComponent<Runner>();
        Step();
    }

    // Runs `routine` to its end; the number of frames it took after its set-up step.
    int Run(Engine::Routine routine) {
        // The set-up part runs inside this call, before frames are counted, so a routine that
        // refuses its input there gives 0. The limit of 1000 frames turns an endless routine into
        // a failed check instead of a hang.
        Engine::RoutineHandle handle = runner_->StartRoutine(std::move(routine));
        int frames = 0;
        while (handle.IsRunning() && frames < 1000) {
            Step();
            ++frames;
        }
        EXPECT_FALSE(handle.IsRunning());
        return frames;
    }

    Engine::Handle<Runner> runner_;
};

// ---- Grayscale ----

TEST_F(VolumeHelperTest, GrayscaleIsTheLargestWeightedChannelOnePlanePerFrame) {
    auto texture = Rgba32(3, 2, 4, [](int x, int y, int z) {
        // Each colour channel follows one axis and stays within a byte: red reaches 200, green 200
        // and blue 180. An expected value therefore shows which channel and voxel it came from.
        return std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(x * 100),
                                           static_cast<std::uint8_t>(y * 200),
                                           static_cast<std::uint8_t>(z * 60), 255};
    });
    VolumeHelper::VolumeRef gray;
    Ref<bool> done;
    // Alpha only: every voxel is 1.
    EXPECT_EQ(Run(VolumeHelper::getGrayscaleFromVolume(texture, gray, Color(0, 0, 0, 1), done)), 4);
    ASSERT_TRUE(done.value);
    ASSERT_TRUE(gray.value);
    for (float v : gray.value->values)
        EXPECT_FLOAT_EQ(v, 1.0f);

    // Red at half weight beside blue at full: the larger product wins per voxel.
    Run(VolumeHelper::getGrayscaleFromVolume(texture, gray, Color(0.5f, 0, 1, 0), done));
    const Volume3D& g = *gray.value;
    // Red 200 x 0.5 = 100 against blue 0, so 100 / 255, about 0.39.
    EXPECT_NEAR(g(2, 0, 0), 0.5f * 200 / 255.0f, 1e-5f);
    // Red gives 100 x 0.5 = 50 and blue 60 x 3 = 180, so blue wins. Green is 200 here but has
    // weight 0; without the weighting it would win.
    EXPECT_NEAR(g(1, 1, 3), 180 / 255.0f, 1e-5f);
    EXPECT_NEAR(g(0, 1, 0), 0.0f, 1e-6f);
}

TEST_F(VolumeHelperTest, AVxlTextureHasNoGrayscaleAndIsNamedInTheLog) {
    auto texture = Texture3D::Create(2, 2, 2, TextureFormat::RHalf);
    // 2 x 2 x 2 texels of two bytes each make the 16 bytes.
    ASSERT_TRUE(texture->SetPixelData(std::vector<std::uint8_t>(16, 0)));
    Engine::Log::Quiet quiet;
    Engine::Log::Capture log;
    VolumeHelper::VolumeRef gray;
    Ref<bool> done;
    EXPECT_EQ(Run(VolumeHelper::getGrayscaleFromVolume(texture, gray, Color(1, 0, 0, 0), done)), 0);
    // A refused format leaves done false, so code that waits on the flag alone would not notice
    // that the routine has ended.
    EXPECT_FALSE(done.value);
    EXPECT_FALSE(gray.value);
    ASSERT_EQ(log.Lines().size(), 1u);
    // rfind with position 0 can match at the start only, which makes this a test of the line's
    // prefix.
    EXPECT_EQ(log.Lines()[0].rfind("Error in VolumeHelper.getGrayscaleFromVolume(): RHalf", 0), 0u)
        << log.Lines()[0];
    EXPECT_TRUE(log.Contains("Alpha8, RGBA32, ARGB32, RGBAHalf or RGBAFloat"));
}

// ---- Gradient ----

TEST_F(VolumeHelperTest, GradientsAreUnhalvedCentralDifferencesClampedAtTheEdgesAndCappedAtOne) {
    auto gray = std::make_shared<Volume3D>(4, 3, 2);
    // Values rise by 0.1 per voxel along x and are constant along y and z, so away from the spike
    // the x difference alone counts.
    for (int z = 0; z < 2; ++z)
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                (*gray)(x, y, z) = 0.1f * static_cast<float>(x);  // a ramp along x
    (*gray)(3, 2, 1) = 5.0f;                                      // a spike
    VolumeHelper::VolumeRef grad;
    Ref<bool> done;
    // One frame for each of the two z planes.
    EXPECT_EQ(Run(VolumeHelper::getGradientFromGrayscale(gray, grad, done)), 2);
    ASSERT_TRUE(done.value);
    const Volume3D& g = *grad.value;
    EXPECT_NEAR(g(1, 0, 0), 0.2f, 1e-6f);  // (0.2 - 0.0), not halved
    EXPECT_NEAR(g(0, 0, 0), 0.1f, 1e-6f);  // the edge: (0.1 - 0.0), its own value standing in
    // The far edge: 0.3 - 0.2. The spike at (3, 2, 1) is not a direct neighbour and does not reach
    // this voxel.
    EXPECT_NEAR(g(3, 0, 0), 0.1f, 1e-6f);
    EXPECT_FLOAT_EQ(g(3, 2, 1), 1.0f);  // capped
    // Along x the difference is 5.0 - 0.1 = 4.9, well above the cap.
    EXPECT_FLOAT_EQ(g(2, 2, 1), 1.0f);  // beside the spike
}

// ---- Histogram ----

TEST_F(VolumeHelperTest, AUniformZeroVolumeFallsIntoTheFirstCell) {
    auto zeros = std::make_shared<Volume3D>(4, 4, 3);
    VolumeHelper::ArrayRef hist;
    Ref<bool> done;
    EXPECT_EQ(Run(VolumeHelper::generateHistogramFromVolume(zeros, zeros, 8, 8, hist, done)), 3);
    ASSERT_TRUE(done.value);
    // All 4 x 4 x 3 = 48 voxels. An offset between -0.75 and 0.75 added to 0 still truncates to 0,
    // so this holds without fixing the random seed.
    EXPECT_FLOAT_EQ((*hist.value)(0, 0), 48.0f);
    EXPECT_FLOAT_EQ(std::accumulate(hist.value->values.begin(), hist.value->values.end(), 0.0f), 48.0f);
}

TEST_F(VolumeHelperTest, ValuesOutsideTheUnitRangeCountInTheEdgeCells) {
    // The 0.5 voxel can land in cell 0, 1 or 2 depending on its offset. The check for exactly 2 in
    // cell 0 needs it to stay out of that cell, so it depends on this seed.
    Engine::Random::InitState(7);
    auto values = std::make_shared<Volume3D>(5, 1, 1);
    const float v[] = {-3.0f, 2.0f, std::numeric_limits<float>::infinity(), std::nanf(""), 0.5f};
    for (int x = 0; x < 5; ++x)
        (*values)(x, 0, 0) = v[x];
    // Left at zero, so the voxels fall in the first gradient row; the first index of the histogram
    // is the value and the second the gradient.
    auto gradient = std::make_shared<Volume3D>(5, 1, 1);
    VolumeHelper::ArrayRef hist;
    Ref<bool> done;
    Run(VolumeHelper::generateHistogramFromVolume(values, gradient, 4, 4, hist, done));
    const Array2D& h = *hist.value;
    EXPECT_FLOAT_EQ(h(0, 0), 2.0f);  // below 0 and not a number
    EXPECT_FLOAT_EQ(h(3, 0), 2.0f);  // above 1 and infinite
    // 0.5 x 3 = 1.5 spread by -0.75..0.75: cell 0, 1 or 2.
    EXPECT_FLOAT_EQ(h(0, 0) + h(1, 0) + h(2, 0) + h(3, 0), 5.0f);
    // Equal to the sum of the first row, so no voxel was dropped or counted under another
    // gradient.
    EXPECT_FLOAT_EQ(std::accumulate(h.values.begin(), h.values.end(), 0.0f), 5.0f);
}

TEST_F(VolumeHelperTest, TheOffsetsSpreadAValueOverItsCellAndItsNeighbours) {
    Engine::Random::InitState(11);
    auto values = std::make_shared<Volume3D>(40, 40, 1);
    std::fill(values->values.begin(), values->values.end(), 0.5f);  // 0.5 x 8 = 4
    auto gradient = std::make_shared<Volume3D>(40, 40, 1);
    VolumeHelper::ArrayRef hist;
    Ref<bool> done;
    Run(VolumeHelper::generateHistogramFromVolume(values, gradient, 9, 2, hist, done));
    const Array2D& h = *hist.value;
    // trunc(4 + r), r in -0.75..0.75: cells 3 and 4, about half each.
    EXPECT_FLOAT_EQ(h(3, 0) + h(4, 0), 1600.0f);
    // With 1600 voxels the share of an even split varies by about 0.5 / 40 = 0.0125, so the
    // tolerance of 0.05 is four times that, and the seed makes the result repeatable.
    EXPECT_NEAR(h(3, 0) / 1600.0f, 0.5f, 0.05f);
}

// ---- Post-processing ----

TEST(VolumeHelperPostTest, TheCapIsFiveTimesTheMeanOccupiedCount) {
    Array2D h(2, 2);
    h.values = {10, 0, 2, 0};
    // 12 counts over 2 occupied cells is a mean of 6, which makes the cap 30; the empty cells do
    // not lower the mean.
    EXPECT_FLOAT_EQ(VolumeHelper::estimateCap(h, 12, 0.5f), 12.0f / 2.0f * 5.0f);
    // Uses 5 instead of the estimated 30, which would change nothing here. The excess of the first
    // cell is cut off, not shared among the others.
    VolumeHelper::capOffHistogram(h, 5.0f);
    EXPECT_EQ(h.values, (std::vector<float>{5, 0, 2, 0}));
    Array2D empty(2, 2);
    // With no occupied cell there is no mean to take, so a caller has to check that the cap is
    // finite before using it.
    EXPECT_FALSE(std::isfinite(VolumeHelper::estimateCap(empty, 0, 0.5f)));
}

TEST(VolumeHelperPostTest, NormalisingSpreadsTheCellsAndAFlatHistogramGivesZeros) {
    Array2D h(2, 2);
    h.values = {4, 2, 2, 6};
    VolumeHelper::normalizeHistogram(h);
    // The smallest cell maps to 0 and the largest to 1: (4 - 2) / (6 - 2) = 0.5.
    EXPECT_EQ(h.values, (std::vector<float>{0.5f, 0, 0, 1}));
    Array2D flat(2, 2);
    flat.values = {3, 3, 3, 3};
    VolumeHelper::normalizeHistogram(flat);
    // The range is 3 - 3 = 0, and the cells must come out as 0 rather than as the result of a
    // division by zero.
    EXPECT_EQ(flat.values, (std::vector<float>(4, 0.0f)));
}

TEST(VolumeHelperPostTest, ColoursBlendTheMapAndEmptyCellsTakeTheBackground) {
    const std::vector<Color> map{{0, 0, 0, 1}, {0, 0, 1, 1}, {1, 0, 1, 1}};
    Array2D h(2, 2);
    // The first index runs fastest in values. A cell's place in the three-colour map is p = value
    // x 2, so 0.25 gives 0.5 and 0.75 gives 1.5.
    h.values = {0, 1, 0.25f, 0.75f};  // (0,0) (1,0) (0,1) (1,1)
    std::vector<Color> colours;
    VolumeHelper::mapGrayscaleHistogram2Color(h, map, Color(1, 1, 1, 1), colours);
    ASSERT_EQ(colours.size(), 4u);
    // White is not in the map, whose first colour is black, so this shows that an empty cell skips
    // the map altogether.
    EXPECT_EQ(colours[0], Color(1, 1, 1, 1));     // empty: the background
    EXPECT_EQ(colours[1], Color(1, 0, 1, 1));     // the top: the last colour
    EXPECT_EQ(colours[2], Color(0, 0, 0.5f, 1));  // p = 0.5: halfway from black to blue
    EXPECT_EQ(colours[3], Color(0.5f, 0, 1, 1));  // p = 1.5: halfway from blue to magenta
}

// ---- Gaussian ----

TEST(VolumeHelperGaussTest, NormalDensityAndKernel) {
    // 1 / sqrt(2 pi), the density at the mean for a standard deviation of 1.
    EXPECT_NEAR(VolumeHelper::normpdf(0, 0, 1), 0.3989423f, 1e-6f);
    // (3 - 1) / 2 is one standard deviation from the mean, hence exp(-0.5), and the peak is halved
    // by the deviation of 2.
    EXPECT_NEAR(VolumeHelper::normpdf(3, 1, 2), 0.3989423f / 2 * std::exp(-0.5f), 1e-6f);
    std::vector<float> y;
    VolumeHelper::normpdf({0.0f, 1.0f}, y, 0, 1);
    EXPECT_NEAR(y[1], 0.2419707f, 1e-6f);

    std::shared_ptr<Array2D> kernel;
    // One row per axis and one column per tap, with taps at -1, 0 and 1 times that axis's spacing.
    // The entries are plain densities; bringing a row to a sum of 1 is left to the filter.
    VolumeHelper::createGaussKernel3D(3, {1.0f, 2.0f, 0.5f}, 1.0f, kernel);
    ASSERT_TRUE(kernel);
    EXPECT_EQ(kernel->n0, 3);
    EXPECT_EQ(kernel->n1, 3);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_FLOAT_EQ((*kernel)(axis, 0), (*kernel)(axis, 2));  // centred
        EXPECT_NEAR((*kernel)(axis, 1), 0.3989423f, 1e-6f);
    }
    EXPECT_NEAR((*kernel)(1, 0), VolumeHelper::normpdf(2.0f, 0, 1), 1e-7f);  // the axis's own spacing
}

TEST(VolumeHelperGaussTest, AnEvenKernelLengthIsRefused) {
    Engine::Log::Quiet quiet;
    Engine::Log::Capture log;
    // Starts out non-null, so the check below shows that a refusal clears the holder instead of
    // leaving an old kernel in it. An even length has no centre tap.
    auto kernel = std::make_shared<Array2D>(1, 1);
    VolumeHelper::createGaussKernel3D(4, {1, 1, 1}, 1.0f, kernel);
    EXPECT_FALSE(kernel);
    EXPECT_EQ(log.Lines(),
              std::vector<std::string>{"Error in createGaussKernel3D: kernelLen needs to be odd"});
}

TEST_F(VolumeHelperTest, TheFilterSpreadsAnImpulseByEachAxisOwnKernelAndKeepsItsSum) {
    // The impulse at (2, 2, 1) has at least one voxel on either side along each axis, so the three
    // taps stay inside and the sum does not depend on how edges are handled.
    auto volume = std::make_shared<Volume3D>(5, 4, 3);
    (*volume)(2, 2, 1) = 1.0f;
    VolumeHelper::VolumeRef ref;
    ref.value = volume;
    VolumeHelper::ArrayRef kernel;
    VolumeHelper::createGaussKernel3D(3, {1.0f, 2.0f, 0.5f}, 1.0f, kernel.value);
    Ref<bool> done;
    EXPECT_EQ(Run(VolumeHelper::gaussFilt3D(ref, kernel, done)), 3 + 5 + 4);  // z planes, x slabs, y slabs
    ASSERT_TRUE(done.value);
    // The filter takes its input and returns its result through the same holder, so this must be
    // read after the run.
    const Volume3D& out = *ref.value;
    EXPECT_NEAR(std::accumulate(out.values.begin(), out.values.end(), 0.0f), 1.0f, 1e-5f);
    // Each row normalised to its sum: the centre tap and the side tap of each axis.
    const auto taps = [](float spacing) {
        const float centre = VolumeHelper::normpdf(0, 0, 1), side = VolumeHelper::normpdf(spacing, 0, 1);
        return std::pair{centre / (centre + 2 * side), side / (centre + 2 * side)};
    };
    // Spacing 1 gives about 0.452 and 0.274, spacing 2 about 0.787 and 0.107, and spacing 0.5
    // about 0.362 and 0.319. The pairs differ clearly, so a kernel applied along the wrong axis
    // would fail the checks below.
    const auto [x0, x1] = taps(1.0f);
    const auto [y0, y1] = taps(2.0f);
    const auto [z0, z1] = taps(0.5f);
    EXPECT_NEAR(out(2, 2, 1), x0 * y0 * z0, 1e-6f);
    EXPECT_NEAR(out(3, 2, 1), x1 * y0 * z0, 1e-6f);
    EXPECT_NEAR(out(2, 3, 1), x0 * y1 * z0, 1e-6f);
    EXPECT_NEAR(out(2, 2, 0), x0 * y0 * z1, 1e-6f);
    // One step away on all three axes: the result is the product of three side taps, as expected
    // when the axes are filtered one after another.
    EXPECT_NEAR(out(1, 1, 2), x1 * y1 * z1, 1e-6f);
    EXPECT_FLOAT_EQ(out(0, 2, 1), 0.0f);  // two voxels away: out of reach of three taps
}

TEST_F(VolumeHelperTest, AKernelOfTheWrongShapeEndsTheFilterWithALogLine) {
    struct Case {
        int rows, taps;
        const char* line;
    };
    // Each case breaks one rule: two rows with a valid odd length, then three rows with an even
    // one.
    for (const Case& c : {Case{2, 3, "Error in gaussFilt3D: Wrong kernel dimensions: 2"},
                          Case{3, 4, "Error in gaussFilt3D: Kernels need to be odd: 4"}}) {
        Engine::Log::Quiet quiet;
        Engine::Log::Capture log;
        auto volume = std::make_shared<Volume3D>(2, 2, 2);
        VolumeHelper::VolumeRef ref;
        ref.value = volume;
        VolumeHelper::ArrayRef kernel;
        kernel.value = std::make_shared<Array2D>(c.rows, c.taps);
        Ref<bool> done;
        EXPECT_EQ(Run(VolumeHelper::gaussFilt3D(ref, kernel, done)), 0);
        // Unlike the grayscale routine, a refused filter does set done, so a caller waiting on it
        // carries on, with the unfiltered volume still in the holder.
        EXPECT_TRUE(done.value);
        EXPECT_EQ(ref.value, volume);
        EXPECT_EQ(log.Lines(), std::vector<std::string>{c.line});
    }
}

}  // namespace
}  // namespace Tavrisk
