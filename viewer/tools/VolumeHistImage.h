// VolumeHistImage: the histogram image of the transfer-function panel: voxel value across, gradient magnitude
// up, each cell's count shown through a colour map, with shades over the parts outside the cut ranges.
//
// `triggerGenerateHistImage` starts one build (a routine of this component; a running one is not stopped):
// it waits in steps of 0.1 s until a volume is active, then takes the grayscale, the gradient and the
// histogram one plane per frame (VolumeHelper), caps the counts at five times the mean occupied count,
// normalises, colours and shows the result in `histImage`. A texture whose format has no grayscale (RHalf,
// as VXL scans are stored) ends the build after its log line, and the image shown stays as it was.
//
// Each of the eight range setters stores the value and refreshes the shades and the image window; an empty
// gradient window is a hard threshold at its value, as in the volume programs. Defaults: 256 cells, the
// colour map black, blue, cyan, green, yellow, red, magenta, and white for empty cells. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"

namespace Engine {
class RawImage;
class Graphic;
class Texture2D;
}  // namespace Engine

namespace Tavrisk {

class VolumeComponent;

class VolumeHistImage : public Engine::Component {
public:
    // ---- Ranges (0 to 1); each setter refreshes the shades and the window ----
    float cutValueRangeMin() const { return cutValueRangeMin_; }
    void SetCutValueRangeMin(float value) { Store(cutValueRangeMin_, value); }
    float cutValueRangeMax() const { return cutValueRangeMax_; }
    void SetCutValueRangeMax(float value) { Store(cutValueRangeMax_, value); }
    float cutGradientRangeMin() const { return cutGradientRangeMin_; }
    void SetCutGradientRangeMin(float value) { Store(cutGradientRangeMin_, value); }
    float cutGradientRangeMax() const { return cutGradientRangeMax_; }
    void SetCutGradientRangeMax(float value) { Store(cutGradientRangeMax_, value); }
    float valueRangeMin() const { return valueRangeMin_; }
    void SetValueRangeMin(float value) { Store(valueRangeMin_, value); }
    float valueRangeMax() const { return valueRangeMax_; }
    void SetValueRangeMax(float value) { Store(valueRangeMax_, value); }
    float gradientRangeMin() const { return gradientRangeMin_; }
    void SetGradientRangeMin(float value) { Store(gradientRangeMin_, value); }
    float gradientRangeMax() const { return gradientRangeMax_; }
    void SetGradientRangeMax(float value) { Store(gradientRangeMax_, value); }

    // ---- Scene values ----
    Engine::Handle<VolumeComponent> volumeComponent;
    Engine::Handle<Engine::RawImage> histImage;
    // Shades: the value range below and above the cut (their widths change), the gradient range below and
    // above it (their heights change). Where each sits is its anchoring.
    Engine::Handle<Engine::Graphic> grayMinImage;
    Engine::Handle<Engine::Graphic> grayMaxImage;
    Engine::Handle<Engine::Graphic> gradMinImage;
    Engine::Handle<Engine::Graphic> gradMaxImage;
    int imageDimension = 256;
    std::vector<Engine::Color> histColorMap{{0, 0, 0, 1}, {0, 0, 1, 1}, {0, 1, 1, 1}, {0, 1, 0, 1},
                                            {1, 1, 0, 1}, {1, 0, 0, 1}, {1, 0, 1, 1}};
    Engine::Color histBGColor{1, 1, 1, 1};

    // The last image built (none before the first build).
    const std::shared_ptr<Engine::Texture2D>& histTexture() const { return histTexture_; }

    // Starts a build.
    void triggerGenerateHistImage();
    // The shades and the window from the ranges.
    void UpdateImages();

private:
    void Store(float& field, float value) {
        field = value;
        UpdateImages();
    }
    Engine::Routine generateHistImage();

    float cutValueRangeMin_ = 0.0f;
    float cutValueRangeMax_ = 1.0f;
    float cutGradientRangeMin_ = 0.0f;
    float cutGradientRangeMax_ = 1.0f;
    float valueRangeMin_ = 0.0f;
    float valueRangeMax_ = 1.0f;
    float gradientRangeMin_ = 0.0f;
    float gradientRangeMax_ = 1.0f;
    std::shared_ptr<Engine::Texture2D> histTexture_;
};

}  // namespace Tavrisk
