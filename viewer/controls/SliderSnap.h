// SliderSnap: the engine's slider with snap points: after clamping (and rounding with whole numbers) a
// value within a point's affinity (a fraction of the range) of that point becomes the point itself. A value
// equal to the stored one is not stored or announced again. Main thread only.
#pragma once

#include <vector>

#include "engine/ui/Slider.h"

namespace Tavrisk {

class SliderSnap : public Engine::Slider {
public:
    // ---- Scene values ----
    std::vector<float> snapTo;
    std::vector<float> snapAffinity;

protected:
    void Set(float input, bool sendCallback) override;
};

}  // namespace Tavrisk
