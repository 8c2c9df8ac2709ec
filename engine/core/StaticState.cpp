/*
 * Keeps a list of reset functions behind a mutex and runs them in order on demand.
 */
#include "engine/core/StaticState.h"

#include <mutex>
#include <vector>

namespace Engine::StaticState {
namespace {
std::mutex& Mutex() {
    static std::mutex m;
    return m;
}
std::vector<std::function<void()>>& Resets() {
    static std::vector<std::function<void()>> r;
    return r;
}
}  // namespace

void Register(std::function<void()> reset) {
    std::lock_guard lock(Mutex());
    Resets().push_back(std::move(reset));
}

void ResetAll() {
    std::vector<std::function<void()>> copy;
    {
        // Only the copying is locked: a reset may call Register, which would deadlock if the mutex
        // were still held.
        std::lock_guard lock(Mutex());
        copy = Resets();
    }
    for (auto& r : copy)
        r();
}

}  // namespace Engine::StaticState
