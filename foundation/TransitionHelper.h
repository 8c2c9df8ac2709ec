// TransitionHelper: fades of a control group's opacity, eased with smoothstep (3t^2 - 2t^3 of the elapsed
// fraction of `endTime`).
//
// The routine takes one step when it is started and one in each later frame; each step first adds the
// frame's duration, so the first step already moves past `startAlpha`. The last step lands on t = 1, so the
// opacity ends exactly at `endAlpha`. An `endTime` of 0 or less changes nothing. The fade stops when the
// group is destroyed. Start it on the calling component. Main thread only.
#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/ui/CanvasGroup.h"
#include "foundation/TransitionSettings.h"

namespace Tavrisk::Tools {

class TransitionHelper {
public:
    static Engine::Routine TransitionCanvasGroupAlpha(
        Engine::Handle<Engine::CanvasGroup> target, float startAlpha, float endAlpha,
        float endTime = Settings::TransitionSettings::DefaultTransitionTime);
};

}  // namespace Tavrisk::Tools
