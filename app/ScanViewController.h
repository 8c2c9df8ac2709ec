// ScanViewController: masks the scan-view page with a background while the page slides in, and fades the
// mask away afterwards.
//
// On each change of the main page to the scan view the mask goes fully opaque at once; after
// `transitionTimeModifier` of the page's "TransitionOutRight" clip (whole milliseconds, scene clock) it
// fades out over the transition time. Two changes in quick succession each run their own wait and fade.
// Listens to the main-page controller from its start step until it is destroyed.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/async/Task.h"
#include "engine/core/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/ui/CanvasGroup.h"

namespace Tavrisk {

class ScanViewController : public Engine::Component {
public:
    // ---- Set in the scene ----
    // The mask shown over the scan-view page while it slides in.
    Engine::Handle<Engine::CanvasGroup> background;
    // The scan-view page's animator, with a clip named "TransitionOutRight".
    Engine::Handle<Engine::Animator> scanViewAnimator;
    // The fraction of the clip to wait before the fade.
    float transitionTimeModifier = 0.9f;

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

    // The clip's length in whole milliseconds, as found in the creation step.
    std::int32_t transitionOutMilliseconds() const { return _transitionOut; }

private:
    void OnPageChanged(std::int32_t page);
    Engine::Task<> MaskWhileSlidingIn();

    std::int32_t _transitionOut = 0;
    Engine::ListenerToken pageListener_;
};

}  // namespace Tavrisk
