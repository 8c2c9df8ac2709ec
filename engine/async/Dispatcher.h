// Dispatcher: the main thread's queue of continuations.
//
// Work posted from any thread runs on the main thread when the scene drains the queue, once per frame (and
// when the tests' run-until helpers drain it). The thread that calls `BindMainThread` is the main thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

namespace Engine {

class Dispatcher {
public:
    // Makes the calling thread the main thread (the first thread to use the engine is, by default).
    static void BindMainThread();
    static bool IsMainThread();

    // Queues `work` for the next drain and wakes a main thread that waits for work. Any thread.
    static void PostToMain(std::function<void()> work);
    // Queues `work` for the next drain, in order with the rest, but lets a waiting main thread sleep on: for
    // work that only has to be done by the next frame (progress reports), so that a stream of it does not
    // wake the main thread once per item. Any thread.
    static void PostToMainQuietly(std::function<void()> work);

    // Blocks the main thread until work is posted with PostToMain or `timeout` has passed, so that a loop
    // with nothing to do but wait for workers sleeps instead of polling; true when such work is waiting.
    // Main thread only.
    static bool WaitForWork(std::chrono::steady_clock::duration timeout);

    // Whether any work waits for the next drain, quietly posted work included: a loop that draws each frame's
    // effects must not sleep past its next frame while this holds. Main thread only.
    static bool HasWork();

    // Sets what wakes a main thread that sleeps somewhere other than WaitForWork (the window's event wait):
    // it runs on the posting thread for the first item posted since the last drain, quiet or not, so that a
    // stream of posts costs one wake-up per drain. Empty: none. Main thread only; once it returns, the
    // previous waker is not running and is not called again.
    static void SetWaker(std::function<void()> waker);

    // Runs the work queued before this call, in order; work queued while it runs waits for the next drain.
    // An item that throws is written to the log and the others still run. Main thread only. Returns how many
    // items ran.
    static std::size_t DrainMain();

    // Drops queued work without running it (static-state reset between tests); coroutines waiting in it are
    // destroyed.
    static void ClearMain();
};

}  // namespace Engine
