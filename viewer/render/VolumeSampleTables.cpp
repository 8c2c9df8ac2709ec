/*
 * Bakes what the ray caster would otherwise compute for each sample into lookup textures, built on
 * the CPU. When colour depends on the value alone, UpdateValueTables runs Colour over the cut
 * window and stores premultiplied colours, both for single samples and for front/back value pairs;
 * otherwise UpdateOpacityCorrection stores only the opacity for the step length. Opacities pass
 * through optical depth, which adds up along a ray and so scales with distance. refinedSteps,
 * valueScale and valueBias read the inputs kept by the last UpdateValueTables, so they must be
 * called after it.
 */
#include "viewer/render/VolumeSampleTables.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/graphics/Texture2D.h"

namespace Tavrisk {
namespace {

using Engine::Color;
using Engine::Texture2D;

// The largest opacity a sample keeps, so that its optical depth stays finite.
constexpr double kMaxSampleOpacity = 0.999999;

// Takes alpha as the opacity of one voxel's length: 0.5 gives 0.693, and the cap holds full
// opacity to about 13.8.
double OpticalDepth(double alpha) {
    return -std::log(1.0 - std::min(alpha, kMaxSampleOpacity));
}

// The texture's colour at (u, v) as a draw samples it: its filter and wrap modes, no mipmaps.
Color Sample(const Texture2D& texture, float u, float v) {
    const int w = texture.width(), h = texture.height();
    if (texture.filterMode() == Engine::FilterMode::Point)
        return texture.GetPixel(static_cast<int>(std::floor(u * static_cast<float>(w))),
                                static_cast<int>(std::floor(v * static_cast<float>(h))));
    // Texel centres lie at half-integers, hence the shift: in a texture two rows high, v = 0.5
    // gives y = 0.5 and blends both rows equally.
    const float x = u * static_cast<float>(w) - 0.5f, y = v * static_cast<float>(h) - 0.5f;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    // GetPixel addresses texels outside the texture by the wrap mode, as the sampler does.
    const Color bottom = Color::Lerp(texture.GetPixel(x0, y0), texture.GetPixel(x0 + 1, y0), fx);
    const Color top = Color::Lerp(texture.GetPixel(x0, y0 + 1), texture.GetPixel(x0 + 1, y0 + 1), fx);
    return Color::Lerp(bottom, top, fy);
}

// The window onto the table: texel 0 and texel size - 1 are transparent borders, texels 1 .. size - 2 hold
// the values cutMin .. cutMax evenly.
double TexelSpacing(const VolumeSampleTables::Inputs& in, int size) {
    // The size - 2 inner texels have size - 3 gaps between them. With 7 texels over a cut of 0 to
    // 1 the spacing is 0.25, and texels 1 to 5 hold 0, 0.25, 0.5, 0.75 and 1.
    return static_cast<double>(in.cutMax - in.cutMin) / static_cast<double>(size - 3);
}

double WindowedAt(const VolumeSampleTables::Inputs& in, int texel, int size) {
    return static_cast<double>(in.cutMin) + static_cast<double>(texel - 1) * TexelSpacing(in, size);
}

std::shared_ptr<Texture2D> TableTexture(int width, int height, Engine::FilterMode filter,
                                        Engine::TextureFormat format = Engine::TextureFormat::RGBAHalf) {
    auto table = std::make_shared<Texture2D>(width, height, format);
    table->SetFilterMode(filter);
    // Clamping makes values beyond the window read the transparent border instead of wrapping
    // round to the other end.
    table->SetWrapMode(Engine::TextureWrapMode::Clamp);
    return table;
}

}  // namespace

int VolumeSampleTables::refinedSteps() const {
    // The small tolerance keeps rounding noise from adding a step: 2.00005 voxels stay 2 steps,
    // while 2.5 become 3.
    return std::max(1, static_cast<int>(std::ceil(inputs_.voxelsPerStep - 1e-4f)));
}

bool VolumeSampleTables::ValueTablesApply(const Inputs& inputs) {
    // Both differences end up as divisors in valueScale and valueBias. A reversed value range is
    // accepted, a reversed or empty cut is not.
    return inputs.valueRangeMax != inputs.valueRangeMin && inputs.cutMax > inputs.cutMin;
}

bool VolumeSampleTables::ZeroShows(const Inputs& inputs) {
    // Divides by the value range, so ValueTablesApply must hold first. For a range of -1000 to
    // 3000 zero lands at 0.25, which a cut starting at 0.3 hides.
    const float zero = (0.0f - inputs.valueRangeMin) / (inputs.valueRangeMax - inputs.valueRangeMin);
    if (zero < inputs.cutMin || zero > inputs.cutMax)
        return false;
    float c[4];
    Colour(inputs, zero, c);
    return c[3] > 0.0f;
}

void VolumeSampleTables::Colour(const Inputs& in, float windowed, float rgba[4]) {
    const float value = std::clamp(windowed, 0.0f, 1.0f);
    // Without a transfer function, or with a mode outside 1 to 3, this grey ramp stays, its
    // opacity equal to the value. Mode 1 replaces it, 2 multiplies it and 3 adds with saturation.
    Color colour(value, value, value, value);
    if (in.transferFunction) {
        const Color tf = Sample(*in.transferFunction, value, 0.5f);
        const float mode = in.blendMode;
        if (mode > 0.5f && mode < 1.5f)
            colour = tf;
        else if (mode > 1.5f && mode < 2.5f)
            colour = Color(colour.r * tf.r, colour.g * tf.g, colour.b * tf.b, colour.a * tf.a);
        else if (mode > 2.5f && mode < 3.5f)
            colour = Color(std::min(colour.r + tf.r, 1.0f), std::min(colour.g + tf.g, 1.0f),
                           std::min(colour.b + tf.b, 1.0f), std::min(colour.a + tf.a, 1.0f));
    }
    // Contrast pivots on mid-grey, so 0.5 moves only with brightness; opacity is left out of this
    // and scaled on its own.
    const auto adjust = [&in](float c) {
        return std::clamp((c - 0.5f) * in.contrast + 0.5f + in.brightness, 0.0f, 1.0f);
    };
    rgba[0] = adjust(colour.r);
    rgba[1] = adjust(colour.g);
    rgba[2] = adjust(colour.b);
    rgba[3] = std::clamp(colour.a * in.opacity, 0.0f, 1.0f);
}

float VolumeSampleTables::valueScale(int size) const {
    const double range = static_cast<double>(inputs_.valueRangeMax) - inputs_.valueRangeMin;
    return static_cast<float>(1.0 / (range * TexelSpacing(inputs_, size) * size));
}

// With valueScale, maps a data value to the centre of its texel. For 7 texels and value range and
// cut both 0 to 1, the scale is 4/7 and the bias 1.5/7, so 0.5 maps to 3.5/7, the centre of texel
// 3.
float VolumeSampleTables::valueBias(int size) const {
    const double range = static_cast<double>(inputs_.valueRangeMax) - inputs_.valueRangeMin;
    const double h = TexelSpacing(inputs_, size);
    return static_cast<float>((1.5 - inputs_.cutMin / h - inputs_.valueRangeMin / (range * h)) / size);
}

void VolumeSampleTables::UpdateValueTables(const Inputs& inputs) {
    // Editing a transfer function in place leaves the inputs equal, so its revision is compared as
    // well.
    const std::uint64_t revision = inputs.transferFunction ? inputs.transferFunction->revision() : 0;
    if (built_ && inputs == inputs_ && revision == transferRevision_)
        return;
    // Stored before the tables are filled, because refinedSteps() below reads the stored copy.
    inputs_ = inputs;
    transferRevision_ = revision;
    built_ = true;
    // The renderer passes this count to the brick map along with the sample table.
    ++revision_;
    const double voxels = std::max(inputs.voxelsPerStep, 0.0f);

    // One value per step of at most a voxel (a long step refined into refinedSteps()): the point colour with
    // its opacity corrected to that step.
    const double sampleVoxels = voxels / refinedSteps();
    // Full floats: fetched once a sample, and llvmpipe reads them without converting (a twentieth of a
    // frame).
    if (!sampleTable_)
        sampleTable_ =
            TableTexture(kSampleTableSize, 1, Engine::FilterMode::Point, Engine::TextureFormat::RGBAFloat);
    for (int i = 0; i < kSampleTableSize; ++i) {
        float c[4] = {0, 0, 0, 0};
        if (i > 0 && i < kSampleTableSize - 1)
            Colour(inputs, static_cast<float>(WindowedAt(inputs, i, kSampleTableSize)), c);
        // Equals 1 - (1 - a)^sampleVoxels. At 2.5 voxels per step, three refined samples of 0.833
        // voxels turn a = 0.5 into 0.439 each, which together give the 0.823 of the whole step.
        const float alpha = static_cast<float>(1.0 - std::exp(-sampleVoxels * OpticalDepth(c[3])));
        sampleTable_->SetPixel(i, 0, Color(c[0] * alpha, c[1] * alpha, c[2] * alpha, alpha));
    }
    sampleTable_->Apply();

    // Pairs: the optical depth and the depth-weighted colour, integrated along the value axis (trapezoids
    // between texels, in texel units), give any linear run between two texels.
    constexpr int n = kPreIntegratedSize;
    std::vector<double> depth(n, 0.0), colour(3 * n, 0.0);
    for (int i = 1; i < n - 1; ++i) {
        float c[4];
        Colour(inputs, static_cast<float>(WindowedAt(inputs, i, n)), c);
        depth[i] = OpticalDepth(c[3]);
        for (int k = 0; k < 3; ++k)
            colour[3 * i + k] = c[k];
    }
    std::vector<double> depthSum(n, 0.0), colourSum(3 * n, 0.0);
    // Running sums let each pair below take its integral as one difference instead of walking the
    // texels between.
    for (int i = 1; i < n; ++i) {
        depthSum[i] = depthSum[i - 1] + 0.5 * (depth[i - 1] + depth[i]);
        for (int k = 0; k < 3; ++k)
            colourSum[3 * i + k] =
                colourSum[3 * (i - 1) + k] +
                0.5 * (depth[i - 1] * colour[3 * (i - 1) + k] + depth[i] * colour[3 * i + k]);
    }
    if (!preIntegrated_)
        preIntegrated_ = TableTexture(n, n, Engine::FilterMode::Bilinear);
    // Front runs along x and back along y. Swapping them gives the same entry, since only the
    // lower and higher texel count.
    for (int back = 0; back < n; ++back)
        for (int front = 0; front < n; ++front) {
            const int lo = std::min(front, back), hi = std::max(front, back);
            // Equal ends have no run to average over, so the point's own depth and colour stand.
            double stepDepth = depth[lo];
            double rgb[3] = {colour[3 * lo], colour[3 * lo + 1], colour[3 * lo + 2]};
            if (hi > lo) {
                const double run = depthSum[hi] - depthSum[lo];
                // Mean depth over the run: depths 0, 1, 2 on three neighbouring texels sum to 2
                // over 2 gaps, so 1, and a step of 2 voxels gets alpha 0.865.
                stepDepth = run / (hi - lo);
                // A run with almost no depth would divide by nearly zero, so it takes the mean of
                // the end colours.
                for (int k = 0; k < 3; ++k)
                    rgb[k] = run > 1e-12 ? (colourSum[3 * hi + k] - colourSum[3 * lo + k]) / run
                                         : 0.5 * (colour[3 * lo + k] + colour[3 * hi + k]);
            }
            const double alpha = 1.0 - std::exp(-voxels * stepDepth);
            preIntegrated_->SetPixel(
                front, back,
                Color(static_cast<float>(rgb[0] * alpha), static_cast<float>(rgb[1] * alpha),
                      static_cast<float>(rgb[2] * alpha), static_cast<float>(alpha)));
        }
    preIntegrated_->Apply();
}

void VolumeSampleTables::UpdateOpacityCorrection(float voxelsPerStep) {
    // Depends on the step length alone, so changes to colour or window do not rebuild it.
    if (opacityCorrection_ && voxelsPerStep == correctionVoxels_)
        return;
    correctionVoxels_ = voxelsPerStep;
    if (!opacityCorrection_)
        opacityCorrection_ = TableTexture(kOpacityCorrectionSize, 1, Engine::FilterMode::Bilinear);
    for (int i = 0; i < kOpacityCorrectionSize; ++i) {
        // Entry i stands for opacity i / (size - 1), so both 0 and 1 have a texel of their own. An
        // opacity of 0.5 becomes 0.75 over 2 voxels and 0.293 over half a voxel.
        const double alpha = static_cast<double>(i) / (kOpacityCorrectionSize - 1);
        const auto corrected =
            static_cast<float>(1.0 - std::exp(-std::max(voxelsPerStep, 0.0f) * OpticalDepth(alpha)));
        opacityCorrection_->SetPixel(i, 0, Color(corrected, corrected, corrected, corrected));
    }
    opacityCorrection_->Apply();
}

}  // namespace Tavrisk
