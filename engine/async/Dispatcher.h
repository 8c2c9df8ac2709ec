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

    // Runs the work queued before this call, in order; work queued while it runs waits for the next drain.
    // An item that throws is written to the log and the others still run. Main thread only. Returns how many
    // items ran.
    static std::size_t DrainMain();

    // Drops queued work without running it (static-state reset between tests); coroutines waiting in it are
    // destroyed.
    static void ClearMain();
};

}  // namespace Engine
