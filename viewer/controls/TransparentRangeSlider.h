// TransparentRangeSlider: a SliderRange that shows its window through four masks (the background left of
// the lower value and right of the upper one, the fill at both ends), shows both values as text (whole
// numbers as they are, others to one decimal) and slides to new values: the targets are set, and
// announced, at once; the shown values follow over `animationTime` (0.2 s unless custom) with smoothstep
// easing. An inactive slider takes new values at once. Main thread only.
#pragma once

#include "engine/core/Handle.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "viewer/controls/SliderRange.h"

namespace Tavrisk {

class TransparentRangeSlider : public SliderRange {
public:
    // ---- Scene values ----
    bool useCustomAnimationTime = false;
    float animationTime = 0.2f;
    Engine::Handle<Engine::Text> displayTextLower;
    Engine::Handle<Engine::Text> displayTextUpper;
    Engine::Handle<Engine::RectTransform> background;
    Engine::Handle<Engine::RectTransform> backgroundMaskLower;
    Engine::Handle<Engine::RectTransform> backgroundMaskUpper;
    Engine::Handle<Engine::RectTransform> fillMaskLower;
    Engine::Handle<Engine::RectTransform> fillMaskUpper;

    // Slides to the new values (at once when inactive), stopping a slide under way.
    void AnimateValueChange(float newValue, float newMaxValue);
    void UpdateVisuals() override;

    void OnStart() override;
    void OnEnable() override;
    void OnRectSizeChanged() override;

private:
    Engine::Routine Animate(float newValue, float newMaxValue);
    void SetMasksAnchors();
    void UpdateMasks();

    bool _rebuild = false;
};

}  // namespace Tavrisk
