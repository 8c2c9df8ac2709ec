/*
 * A coroutine that waits out the frame, then calls a non-empty action.
 */
#include "foundation/ExecuteHelper.h"

namespace Tavrisk::Tools {

Engine::Routine ExecuteHelper::ExecuteAtEndOfFrame(std::function<void()> action) {
    co_await Engine::EndOfFrame();
    if (action)
        action();
}

}  // namespace Tavrisk::Tools
