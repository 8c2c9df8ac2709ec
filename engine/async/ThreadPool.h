// ThreadPool: the process-wide pool of worker threads for work that must stay off the main thread (decryption
// and unpacking, waits that poll, the completion of network calls).
//
// A fixed number of workers (the hardware's concurrency, clamped to 2..8), started on first use and joined
// when the process exits; work still queued then is dropped without running. Any thread may call.
#pragma once

#include <coroutine>
#include <cstddef>
#include <functional>
#include <type_traits>

#include "engine/async/Task.h"

namespace Engine {

namespace Detail {
template <typename R>
struct Unwrapped {
    using type = R;
    static constexpr bool isTask = false;
};
template <typename R>
struct Unwrapped<Task<R>> {
    using type = R;
    static constexpr bool isTask = true;
};
template <typename F>
using RunResult = typename Unwrapped<std::invoke_result_t<F&>>::type;
}  // namespace Detail

class ThreadPool {
public:
    // Runs `fn` on a worker and gives its outcome as a task: its value, or what it threw. When `fn` returns a
    // Task<R>, the result is a Task<R> that completes with that inner task. `fn` is moved into the operation.
    template <typename F>
    static Task<Detail::RunResult<F>> Run(F fn);

    // Queues `work` for a worker. Work that throws is written to the log.
    static void Post(std::function<void()> work);

    static std::size_t ThreadCount();
    // True on one of the pool's workers.
    static bool IsWorkerThread();

private:
    struct ToWorker {
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) const { Post(Detail::ResumeJob(h)); }
        void await_resume() const noexcept {}
    };
};

template <typename F>
Task<Detail::RunResult<F>> ThreadPool::Run(F fn) {
    co_await ToWorker{};
    using R = std::invoke_result_t<F&>;
    if constexpr (Detail::Unwrapped<R>::isTask) {
        co_return co_await fn().ConfigureAwait(false);
    } else if constexpr (std::is_void_v<R>) {
        fn();
    } else {
        co_return fn();
    }
}

}  // namespace Engine
