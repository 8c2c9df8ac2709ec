/*
 * Runs a fade as a coroutine, one eased blend a frame, with weights that add up to 1.
 */
#include "foundation/TransitionHelper.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace Tavrisk::Tools {

Engine::Routine TransitionHelper::TransitionCanvasGroupAlpha(Engine::Handle<Engine::CanvasGroup> target,
                                                             float startAlpha, float endAlpha,
                                                             float endTime) {
    float timer = 0.0f;
    while (timer < endTime) {
        timer += static_cast<float>(Engine::Time::deltaTime());
        // The last frame can overshoot: 0.25 of 0.2 seconds gives 1.25, cut to 1.
        const float t = std::clamp(timer / endTime, 0.0f, 1.0f);
        // A quarter of the time gives 0.0625 * 2.5 = 0.15625 of the way.
        const float s = t * t * (3.0f - 2.0f * t);
        Engine::CanvasGroup* group = target.Get();
        if (!group)
            co_return;
        group->SetAlpha(s * endAlpha + (1.0f - s) * startAlpha);
        co_await Engine::NextFrame();
    }
}

}  // namespace Tavrisk::Tools
