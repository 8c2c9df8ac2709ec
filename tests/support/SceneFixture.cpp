/*
 * Builds a fresh scene on a manual clock before a test and takes both down after it. The stepping
 * helpers all come down to Step, so simulated time moves by dt per frame, however long the frame
 * really takes.
 */
#include "tests/support/SceneFixture.h"

#include <chrono>
#include <thread>

#include "engine/async/Dispatcher.h"
#include "engine/core/StaticState.h"

namespace Engine::Testing {

void SceneFixture::SetUp() {
    StaticState::ResetAll();
    Dispatcher::BindMainThread();
    // Work posted by an earlier test must not run in this one.
    Dispatcher::ClearMain();
    clock_ = std::make_shared<ManualClock>();
    Clock::Install(clock_);
    scene_ = std::make_unique<Scene>();
}

void SceneFixture::TearDown() {
    // The scene goes first, so that any work its destruction posts to the main queue is dropped by
    // the clearing that follows.
    scene_.reset();
    Dispatcher::ClearMain();
    StaticState::ResetAll();
    Clock::Install(nullptr);
    clock_.reset();
}

void SceneFixture::Step(double dt) {
    clock_->Advance(dt);
    scene_->RunFrame();
}

void SceneFixture::StepFrames(int frames, double dt) {
    for (int i = 0; i < frames; ++i)
        Step(dt);
}

bool SceneFixture::StepUntil(const std::function<bool()>& done, int maxFrames, double dt) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done())
            return true;
        Step(dt);
    }
    return done();
}

bool SceneFixture::StepUntilReal(const std::function<bool()>& done, double realLimitSeconds, double dt) {
    // Measured on the steady clock, because the manual clock moves by dt per step and could not
    // bound a real wait.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(realLimitSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= limit)
            return false;
        Step(dt);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace Engine::Testing
