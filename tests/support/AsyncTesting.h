// Helpers that step the main thread until asynchronous work has finished, for tests.
//
// A "frame" is whatever the caller passes as stepFrame (a scene's frame later); by default it drains the main
// thread's queue and yields the thread briefly so that workers get to run. Main thread only.
#pragma once

#include <functional>

#include "engine/async/Task.h"

namespace Engine::Testing {

// Drains the main thread's queue and gives the workers a moment.
void DrainAndYield();

// Calls stepFrame until done() holds, at most maxFrames times; returns whether done() held.
bool RunUntil(const std::function<bool()>& done, const std::function<void()>& stepFrame = DrainAndYield,
              int maxFrames = 10000);

// RunUntil the task has completed.
template <typename T>
bool RunUntilComplete(const Task<T>& task, const std::function<void()>& stepFrame = DrainAndYield,
                      int maxFrames = 10000) {
    return RunUntil([&task] { return task.IsCompleted(); }, stepFrame, maxFrames);
}

}  // namespace Engine::Testing
