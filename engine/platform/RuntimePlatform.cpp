/*
 * Holds the current platform in one atomic that starts as LinuxPlayer and returns to it at a
 * static reset, so reads need no lock.
 */
#include "engine/platform/RuntimePlatform.h"

#include <atomic>

#include "engine/core/StaticState.h"

namespace Engine {
namespace {

std::atomic<RuntimePlatform>& Current() {
    static std::atomic<RuntimePlatform> platform = [] {
        StaticState::Register([] { Current() = RuntimePlatform::LinuxPlayer; });
        return RuntimePlatform::LinuxPlayer;
    }();
    return platform;
}

}  // namespace

RuntimePlatform Platform::current() {
    return Current().load();
}

void Platform::SetCurrent(RuntimePlatform platform) {
    Current() = platform;
}

}  // namespace Engine
