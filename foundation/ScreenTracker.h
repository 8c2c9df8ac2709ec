// ScreenTracker: watches the screen size (Engine::Canvas::screenSize) and the size of its own rectangle, the
// canvas, and raises `OnViewportChanged` in a frame in which one of them differs from the stored value by
// more than `Tolerance`; then it stores all four. At most one raise a frame; nothing before its start step,
// and nothing in the frame of its start step unless the sizes change again. The segment-button groups lay
// themselves out again on the signal.
//
// `OnViewportChanged` is static, lives for the whole process and loses its listeners at the test reset. Main
// thread only.
#pragma once

#include "engine/core/Component.h"
#include "foundation/Events.h"

namespace Tavrisk {

class ScreenTracker : public Engine::Component {
public:
    static constexpr float Tolerance = 1e-5f;
    static EmptyEvent& OnViewportChanged();

    void OnStart() override;
    void OnUpdate() override;

private:
    void Store();

    float screenWidth_ = 0.0f;
    float screenHeight_ = 0.0f;
    float canvasWidth_ = 0.0f;
    float canvasHeight_ = 0.0f;
};

}  // namespace Tavrisk
