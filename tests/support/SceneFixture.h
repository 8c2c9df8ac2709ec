// SceneFixture: a GoogleTest fixture with a fresh scene on a stepped clock.
//
// SetUp resets the static state, installs a ManualClock, binds the test's thread as the main thread and makes
// the scene (not begun: a test builds its objects, then calls `scene().Begin()` or simply steps, which begins
// it). `Step` advances the clock and runs one frame; TearDown destroys the scene, resets the static state and
// restores the steady clock. Main thread only.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/async/Task.h"
#include "engine/core/Clock.h"
#include "engine/core/Scene.h"

namespace Engine::Testing {

class SceneFixture : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60;

    void SetUp() override;
    void TearDown() override;

    Scene& scene() { return *scene_; }
    ManualClock& clock() { return *clock_; }

    // Advances the clock by `dt` and runs one frame.
    void Step(double dt = kFrame);
    void StepFrames(int frames, double dt = kFrame);
    // Steps until `done` holds (checked before each frame and after the last); whether it held.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 1000, double dt = kFrame);

    // Steps frames, letting 1 ms of real time pass between them so that worker threads (network, disk) make
    // progress, until `done` holds or `realLimitSeconds` of real time have passed; whether it held.
    bool StepUntilReal(const std::function<bool()>& done, double realLimitSeconds = 10, double dt = kFrame);
    template <class T>
    bool StepUntilComplete(const Task<T>& task, double realLimitSeconds = 10) {
        return StepUntilReal([&task] { return task.IsCompleted(); }, realLimitSeconds);
    }

private:
    std::shared_ptr<ManualClock> clock_;
    std::unique_ptr<Scene> scene_;
};

}  // namespace Engine::Testing
