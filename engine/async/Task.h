// Task<T>: an asynchronous operation of the engine, written as an eager C++20 coroutine.
//
// A coroutine that returns Task<T> runs at once on the calling thread up to its first suspension, as the
// app's asynchronous operations expect. The task completes when the body returns or throws. `co_await task`:
//   - a task that has already completed continues at once, on the same thread, with no hop;
//   - otherwise a coroutine that awaits on the main thread resumes through the main thread's queue (the next
//     `Dispatcher::DrainMain`), and one that awaits on any other thread resumes inline on the completing
//     thread;
//   - `co_await task.ConfigureAwait(false)` always resumes inline on the completing thread.
// Failures are exceptions: stored, rethrown at the await and by `Result()`. A failure that nobody observed
// (never awaited, `Result()` never called) is written to the log once, when the task's last handle goes: its
// LogDescription() when it is a LoggableFailure, else its what().
//
// A Task is a copyable handle to reference-counted shared state, so a task that nobody holds or awaits still
// runs to its end. Completing, awaiting and querying are thread-safe; a single handle object is not to be
// assigned by two threads at once. Work that is dropped without running (a queue cleared, the process ending)
// destroys the coroutines waiting on it rather than leaking them; their tasks end as abandoned.
#pragma once

#include <atomic>
#include <condition_variable>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace Engine {

template <typename T = void>
class Task;

namespace Detail {

// ---- Continuations ----

// What to do when a task completes: resume an awaiting coroutine (inline, or through the main thread's queue)
// or call a function inline. A coroutine that is never resumed is destroyed with its continuation.
class Continuation {
public:
    // For a coroutine that suspends in an await; `onContext` false is ConfigureAwait(false). Decides here, on
    // the awaiting thread, where the coroutine will resume.
    static Continuation ForAwaiter(std::coroutine_handle<> handle, bool onContext);
    explicit Continuation(std::function<void()> call) : call_(std::move(call)) {}
    Continuation(Continuation&& other) noexcept;
    Continuation& operator=(Continuation&&) = delete;
    Continuation(const Continuation&) = delete;
    ~Continuation();

    // Runs once; afterwards the continuation is empty.
    void Run();
    // Forgets the coroutine without destroying it (its awaiter goes on by itself).
    void Release() noexcept { handle_ = {}; }

private:
    Continuation(std::coroutine_handle<> handle, bool onMain) noexcept : handle_(handle), onMain_(onMain) {}
    std::coroutine_handle<> handle_;
    bool onMain_ = false;
    std::function<void()> call_;
};

// A queueable job that resumes `handle`; when its last copy goes without having run, the frame is destroyed.
std::function<void()> ResumeJob(std::coroutine_handle<> handle);

// ---- Shared state ----

class TaskStateBase {
public:
    TaskStateBase() = default;
    TaskStateBase(const TaskStateBase&) = delete;
    TaskStateBase& operator=(const TaskStateBase&) = delete;
    ~TaskStateBase();

    bool IsCompleted() const noexcept { return completed_.load(std::memory_order_acquire); }
    bool IsFaulted() const noexcept { return IsCompleted() && error_ != nullptr; }
    // Blocks the calling thread until the task completes.
    void Wait() const;
    // Queues `c` to run at completion; when the task has already completed, returns false and leaves the
    // coroutine to the caller.
    bool AddContinuation(Continuation c);
    bool TrySetException(std::exception_ptr error);
    // Ends a task whose producer went away without finishing: it fails with an abandonment error that counts
    // as observed, and the coroutines awaiting it are destroyed, not resumed.
    void Abandon();

protected:
    // With mutex_ held: marks the task completed and hands back what is to run.
    std::vector<Continuation> MarkCompletedLocked();
    // Without the lock: wakes waiters and runs the continuations.
    void Finish(std::vector<Continuation> todo);
    // Records that the outcome was seen and rethrows a failure.
    void ThrowIfFaulted();

    mutable std::mutex mutex_;
    mutable std::condition_variable done_;
    std::atomic<bool> completed_{false};
    std::atomic<bool> observed_{false};
    std::exception_ptr error_;
    std::vector<Continuation> continuations_;
};

template <typename T>
class TaskState final : public TaskStateBase {
public:
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    template <typename... Args>
    bool TrySetValue(Args&&... args) {
        std::vector<Continuation> todo;
        {
            std::lock_guard lock(mutex_);
            if (IsCompleted())
                return false;
            value_.emplace(std::forward<Args>(args)...);
            todo = MarkCompletedLocked();
        }
        Finish(std::move(todo));
        return true;
    }

    // For a completed task: the value (a copy), or the failure rethrown.
    Stored Get() {
        ThrowIfFaulted();
        return *value_;
    }
    // As Get, moving the value out (an await of an rvalue task).
    Stored Take() {
        ThrowIfFaulted();
        return std::move(*value_);
    }

private:
    std::optional<Stored> value_;
};

struct TaskAccess;

// ---- Awaiting ----

template <typename T, bool MoveOut>
class TaskAwaiter {
public:
    TaskAwaiter(std::shared_ptr<TaskState<T>> state, bool onContext) noexcept
        : state_(std::move(state)), onContext_(onContext) {}

    bool await_ready() const noexcept { return state_->IsCompleted(); }
    bool await_suspend(std::coroutine_handle<> awaiting) {
        // Once queued, the coroutine may resume on another thread before this returns: touch nothing after.
        return state_->AddContinuation(Continuation::ForAwaiter(awaiting, onContext_));
    }
    T await_resume() {
        if constexpr (std::is_void_v<T>) {
            state_->Get();
        } else if constexpr (MoveOut) {
            return state_->Take();
        } else {
            return state_->Get();
        }
    }

private:
    std::shared_ptr<TaskState<T>> state_;
    bool onContext_;
};

// ---- Promise ----

template <typename Promise>
struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    // The frame goes first, so that the body's locals are gone before any continuation runs.
    void await_suspend(std::coroutine_handle<Promise> handle) noexcept {
        Promise& promise = handle.promise();
        auto state = std::move(promise.state_);
        auto error = promise.error_;
        if (error) {
            handle.destroy();
            state->TrySetException(std::move(error));
            return;
        }
        auto value = std::move(*promise.value_);
        handle.destroy();
        state->TrySetValue(std::move(value));
    }
    void await_resume() const noexcept {}
};

template <typename T, typename Promise>
class PromiseBase {
public:
    PromiseBase() : state_(std::make_shared<TaskState<T>>()) {}
    PromiseBase(const PromiseBase&) = delete;
    PromiseBase& operator=(const PromiseBase&) = delete;
    // Reached with the state still held only when the frame is destroyed before finishing.
    ~PromiseBase() {
        if (state_)
            state_->Abandon();
    }

    std::suspend_never initial_suspend() const noexcept { return {}; }
    FinalAwaiter<Promise> final_suspend() const noexcept { return {}; }
    void unhandled_exception() noexcept { error_ = std::current_exception(); }

protected:
    friend struct FinalAwaiter<Promise>;
    std::shared_ptr<TaskState<T>> state_;
    std::exception_ptr error_;
    std::optional<typename TaskState<T>::Stored> value_;
};

template <typename T>
class Promise final : public PromiseBase<T, Promise<T>> {
public:
    Task<T> get_return_object();
    template <typename U>
    void return_value(U&& value) {
        this->value_.emplace(std::forward<U>(value));
    }
};

template <>
class Promise<void> final : public PromiseBase<void, Promise<void>> {
public:
    Task<void> get_return_object();
    void return_void() { value_.emplace(); }
};

}  // namespace Detail

// ---- Task ----

template <typename T>
class Task {
public:
    using promise_type = Detail::Promise<T>;
    using ValueType = T;

    // An empty handle (no operation); only assignment and IsValid may be used on it.
    Task() = default;

    // A task that has already succeeded with `value` / completed (void) / failed with `error`.
    template <typename U>
    static Task FromResult(U&& value) requires(!std::is_void_v<T>) {
        auto state = std::make_shared<Detail::TaskState<T>>();
        state->TrySetValue(std::forward<U>(value));
        return Task(std::move(state));
    }
    static Task CompletedTask() requires std::is_void_v<T> {
        auto state = std::make_shared<Detail::TaskState<T>>();
        state->TrySetValue();
        return Task(std::move(state));
    }
    static Task FromException(std::exception_ptr error) {
        auto state = std::make_shared<Detail::TaskState<T>>();
        state->TrySetException(std::move(error));
        return Task(std::move(state));
    }

    bool IsValid() const noexcept { return state_ != nullptr; }
    // True once the task has succeeded or failed. Any thread.
    bool IsCompleted() const { return State().IsCompleted(); }
    bool IsFaulted() const { return State().IsFaulted(); }
    // Blocks until the task completes. Never on the main thread in system code (its continuations need it).
    void Wait() const { State().Wait(); }

    // The outcome of a completed task: its value, or its failure rethrown. Throws std::logic_error when the
    // task has not completed yet.
    T Result() const& {
        auto& state = CompletedState();
        if constexpr (std::is_void_v<T>) {
            state.Get();
        } else {
            return state.Get();
        }
    }
    T Result() && {
        auto& state = CompletedState();
        if constexpr (std::is_void_v<T>) {
            state.Get();
        } else {
            return state.Take();
        }
    }

    // Awaiting resumes on the awaiting thread's dispatcher (see the top of this file); an rvalue task moves
    // its value out to the awaiter.
    Detail::TaskAwaiter<T, false> operator co_await() const& { return {StatePtr(), true}; }
    Detail::TaskAwaiter<T, true> operator co_await() && { return {StatePtr(), true}; }

    // `false`: the awaiter resumes inline on whichever thread completes the task. `true` is the default.
    Detail::TaskAwaiter<T, false> ConfigureAwait(bool continueOnCapturedContext) const& {
        return {StatePtr(), continueOnCapturedContext};
    }
    Detail::TaskAwaiter<T, true> ConfigureAwait(bool continueOnCapturedContext) && {
        return {StatePtr(), continueOnCapturedContext};
    }

private:
    friend class Detail::Promise<T>;
    friend struct Detail::TaskAccess;

    explicit Task(std::shared_ptr<Detail::TaskState<T>> state) noexcept : state_(std::move(state)) {}

    const std::shared_ptr<Detail::TaskState<T>>& StatePtr() const {
        if (!state_)
            throw std::logic_error("The task handle is empty.");
        return state_;
    }
    Detail::TaskState<T>& State() const { return *StatePtr(); }
    Detail::TaskState<T>& CompletedState() const {
        auto& state = State();
        if (!state.IsCompleted())
            throw std::logic_error("The task has not completed yet.");
        return state;
    }

    std::shared_ptr<Detail::TaskState<T>> state_;
};

namespace Detail {

template <typename T>
Task<T> Promise<T>::get_return_object() {
    return Task<T>(this->state_);
}

inline Task<void> Promise<void>::get_return_object() {
    return Task<void>(state_);
}

// Engine code that completes tasks by hand (timers, completion sources) reaches the state through here.
struct TaskAccess {
    template <typename T>
    static Task<T> Make(std::shared_ptr<TaskState<T>> state) {
        return Task<T>(std::move(state));
    }
};

}  // namespace Detail

}  // namespace Engine
