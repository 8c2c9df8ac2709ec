#include "engine/core/Application.h"

#include <mutex>
#include <utility>

namespace Engine {
namespace {

struct ApplicationState {
    std::mutex mutex;
    std::string version = "0.1.0";
    bool frameRequested = false;
};

ApplicationState& State() {
    static ApplicationState state;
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
    return std::exchange(State().frameRequested, false);
}

}  // namespace Engine
