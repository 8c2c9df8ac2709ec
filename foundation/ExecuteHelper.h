// ExecuteHelper: runs an action once at the end of the current frame, after the cameras and the user
// interface have been drawn (segment-button groups lay themselves out then).
//
// Start the routine on a component: `StartRoutine(ExecuteHelper::ExecuteAtEndOfFrame(action))`. Started
// outside a frame, or in the end-of-frame phase itself, the action runs at the end of the next frame. Main
// thread only.
#pragma once

#include <functional>

#include "engine/core/Routine.h"

namespace Tavrisk::Tools {

class ExecuteHelper {
public:
    static Engine::Routine ExecuteAtEndOfFrame(std::function<void()> action);
};

}  // namespace Tavrisk::Tools
