/*
 * Keeps one process-wide state behind static functions: a version string guarded by a mutex and a
 * frame-request flag that is accessed without it. The static-state reset clears only the flag, so
 * a version that was set survives it.
 */
#include "engine/core/Application.h"

#include <mutex>
#include <utility>

#include "engine/core/StaticState.h"

namespace Engine {
namespace {

struct ApplicationState {
    std::mutex mutex;
    std::string version = "0.1.0";
    bool frameRequested = false;
};

ApplicationState& State() {
    static ApplicationState state;
    // A frame asked for in one test must not make the next one's loop draw.
    static const bool registered = [] {
        StaticState::Register([] { State().frameRequested = false; });
        return true;
    }();
    (void)registered;
    return state;
}

}  // namespace

std::string Application::version() {
    std::lock_guard lock(State().mutex);
    return State().version;
}

void Application::SetVersion(std::string version) {
    std::lock_guard lock(State().mutex);
    State().version = std::move(version);
}

void Application::RequestFrame() {
    State().frameRequested = true;
}

bool Application::TakeFrameRequest() {
    // Reads and clears in one step, so several requests between two calls yield a single true.
    return std::exchange(State().frameRequested, false);
}

}  // namespace Engine
