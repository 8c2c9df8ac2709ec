// VolumeSampleTables: what the ray caster looks up per sample instead of working it out, made on the CPU
// from the volume's parameters and rebuilt only when one of them changes.
//
// For scalar data coloured by value alone (grey, or a 1D transfer function; no overlay, lighting or
// gradient), the whole way from a sample's value to its colour (value window, cut range, transfer function
// and its blend, contrast, brightness, opacity and the correction of opacity to the step length) becomes a
// table over the value:
//   - `sampleTable`: one entry per value (4096, point sampled), premultiplied colour and step opacity, for
//     steps of at most one voxel: the step itself, or a longer step cut into `refinedSteps()` of them.
//   - `preIntegrated`: 256 x 256 entries over pairs of front and back values of a step (bilinear), the
//     colour and opacity of the whole step with the value running linearly between them, for longer steps:
//     what lies between two samples counts, so thin or steep features do not come and go with the sample
//     positions. Opacity is exact for the linear run (the optical depth integrated); the colour is the mean
//     colour weighted by optical depth. Where a ray enters something from empty space the value does not
//     run linearly but jumps; the program samples that one step at single voxels with `sampleTable`.
// Both tables span the kept part of the window (the cut range); values outside fall on a transparent
// border texel. `valueToTable` maps a raw sample value onto a table coordinate (scale, bias), the same for
// both tables' layouts. Every other case takes the straight colour and corrects its opacity through
// `opacityCorrection` (1024 entries over opacity, bilinear).
//
// The transfer function is followed through its texture's revision counter, so a painter only has to change
// and apply the texture. Main thread only (textures are).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/graphics/TextureFormat.h"

namespace Engine {
class Texture2D;
}

namespace Tavrisk {

class VolumeSampleTables {
public:
    static constexpr int kSampleTableSize = 4096;
    static constexpr int kPreIntegratedSize = 256;
    static constexpr int kOpacityCorrectionSize = 1024;

    // What the colour of a value depends on.
    struct Inputs {
        std::shared_ptr<Engine::Texture2D> transferFunction;  // none: grey, its opacity the value
        float blendMode = 0;                                  // VolumeBlendMode as the programs take it
        float contrast = 1;                                   // the factor, as handed to the programs
        float brightness = 0;
        float opacity = 1;
        float valueRangeMin = 0, valueRangeMax = 1;
        float cutMin = 0, cutMax = 1;  // fractions of the value window
        float voxelsPerStep = 1;       // voxels of the largest axis per step

        bool operator==(const Inputs&) const = default;
    };

    // Whether the value tables can stand for these inputs: a window and a cut range that are not empty.
    static bool ValueTablesApply(const Inputs& inputs);
    // Whether a zero value would show (it lies in the cut range with an opacity above 0): only then does
    // leaving zeros out change a picture.
    static bool ZeroShows(const Inputs& inputs);

    // Brings the value tables, or the opacity correction, in line with `inputs`; each is made anew only
    // when what it depends on changed.
    void UpdateValueTables(const Inputs& inputs);
    void UpdateOpacityCorrection(float voxelsPerStep);

    const std::shared_ptr<Engine::Texture2D>& sampleTable() const { return sampleTable_; }
    // Counts the times the value tables were made, so that what is derived from them can follow.
    std::uint64_t revision() const { return revision_; }
    const std::shared_ptr<Engine::Texture2D>& preIntegrated() const { return preIntegrated_; }
    const std::shared_ptr<Engine::Texture2D>& opacityCorrection() const { return opacityCorrection_; }
    // The steps of at most a voxel that one step is cut into where it is refined (1 for short steps).
    int refinedSteps() const;
    // Scale and bias from a raw value to the coordinate of a value table of `size` entries (the tables
    // share their layout: one border texel at each end).
    float valueScale(int size) const;
    float valueBias(int size) const;

    // The straight colour (r, g, b) and opacity of a windowed value as the programs would work it out,
    // before the step correction; exposed for tests.
    static void Colour(const Inputs& inputs, float windowed, float rgba[4]);

private:
    Inputs inputs_{};
    std::uint64_t transferRevision_ = 0;
    bool built_ = false;
    std::uint64_t revision_ = 0;
    float correctionVoxels_ = -1;
    std::shared_ptr<Engine::Texture2D> sampleTable_;
    std::shared_ptr<Engine::Texture2D> preIntegrated_;
    std::shared_ptr<Engine::Texture2D> opacityCorrection_;
};

}  // namespace Tavrisk
