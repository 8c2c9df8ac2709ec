/*
 * Polls a condition between steps of the main thread, up to a limit of frames.
 */
#include "tests/support/AsyncTesting.h"

#include <chrono>
#include <thread>

#include "engine/async/Dispatcher.h"

namespace Engine::Testing {

void DrainAndYield() {
    Dispatcher::DrainMain();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool RunUntil(const std::function<bool()>& done, const std::function<void()>& stepFrame, int maxFrames) {
    for (int frame = 0; frame < maxFrames; ++frame) {
        if (done())
            return true;
        stepFrame();
    }
    // The last step may have met the condition, so it is tested once more.
    return done();
}

}  // namespace Engine::Testing
