// TransparentSlider: the engine's slider with a masked fill, its value as text (whole numbers as they are,
// others to one decimal) and a slide to a new value: the target is set, and announced, at once; the shown
// value follows over `animationTime` (0.2 s unless custom) with smoothstep easing. An inactive slider takes
// a new value at once. Main thread only.
#pragma once

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace Tavrisk {

class TransparentSlider : public Engine::Slider {
public:
    // ---- Scene values ----
    bool useCustomAnimationTime = false;
    float animationTime = 0.2f;
    Engine::Handle<Engine::Text> displayText;
    Engine::Handle<Engine::RectTransform> fillMask;
    Engine::Handle<Engine::RectTransform> background;
    Engine::Handle<Engine::RectTransform> backgroundMask;

    // The mask and the text follow the value.
    void OnValueChanged(float newValue);
    // The silent set, and the mask and text after it (no event).
    void SetValueWithoutNotify(float newValue) override;
    // Slides to the new value (at once when inactive), stopping a slide under way.
    void AnimateValueChange(float newValue);

    void OnCreate() override;
    void OnDestroy() override;
    void OnEnable() override;
    void OnRectSizeChanged() override;

private:
    Engine::Routine Animate(float newValue);
    Engine::Routine SetUpMasks();
    void StartMaskSetUp();
    void UpdateMaskArea();

    bool _rebuild = false;
    Engine::ListenerToken listener_;
};

}  // namespace Tavrisk
