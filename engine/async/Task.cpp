#include "engine/async/Task.h"

#include <string>

#include "engine/async/Dispatcher.h"
#include "engine/async/LoggableFailure.h"
#include "engine/core/Log.h"

namespace Engine::Detail {
namespace {

// Owns a suspended frame until it is resumed; if that never happens, the frame is destroyed here.
struct FrameOwner {
    explicit FrameOwner(std::coroutine_handle<> h) : handle(h) {}
    FrameOwner(const FrameOwner&) = delete;
    FrameOwner& operator=(const FrameOwner&) = delete;
    ~FrameOwner() {
        if (handle)
            handle.destroy();
    }
    std::coroutine_handle<> handle;
};

// What the log may show of a failure: a failure that describes itself for the log is taken at its word.
std::string Describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const LoggableFailure& e) {
        return e.LogDescription();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace

std::function<void()> ResumeJob(std::coroutine_handle<> handle) {
    auto owner = std::make_shared<FrameOwner>(handle);
    return [owner] {
        if (auto h = std::exchange(owner->handle, {}))
            h.resume();
    };
}

// ---- Continuation ----

Continuation Continuation::ForAwaiter(std::coroutine_handle<> handle, bool onContext) {
    // Only the main thread has a dispatcher; elsewhere the awaiter simply goes on where the task completes.
    return Continuation(handle, onContext && Dispatcher::IsMainThread());
}

Continuation::Continuation(Continuation&& other) noexcept
    : handle_(std::exchange(other.handle_, {})), onMain_(other.onMain_), call_(std::move(other.call_)) {
    other.call_ = nullptr;
}

Continuation::~Continuation() {
    if (handle_)
        handle_.destroy();
}

void Continuation::Run() {
    if (auto h = std::exchange(handle_, {})) {
        if (onMain_) {
            Dispatcher::PostToMain(ResumeJob(h));
        } else {
            h.resume();
        }
    } else if (call_) {
        auto call = std::move(call_);
        call_ = nullptr;
        call();
    }
}

// ---- TaskStateBase ----

TaskStateBase::~TaskStateBase() {
    if (error_ && !observed_.load())
        Log::Write("Unobserved task failure: " + Describe(error_));
}

void TaskStateBase::Wait() const {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return IsCompleted(); });
}

bool TaskStateBase::AddContinuation(Continuation c) {
    std::lock_guard lock(mutex_);
    if (IsCompleted()) {
        c.Release();
        return false;
    }
    continuations_.push_back(std::move(c));
    return true;
}

bool TaskStateBase::TrySetException(std::exception_ptr error) {
    if (!error)
        error = std::make_exception_ptr(std::invalid_argument("A task failed with no exception."));
    std::vector<Continuation> todo;
    {
        std::lock_guard lock(mutex_);
        if (IsCompleted())
            return false;
        error_ = std::move(error);
        todo = MarkCompletedLocked();
    }
    Finish(std::move(todo));
    return true;
}

void TaskStateBase::Abandon() {
    std::vector<Continuation> dropped;
    {
        std::lock_guard lock(mutex_);
        if (IsCompleted())
            return;
        error_ = std::make_exception_ptr(std::runtime_error("The task was abandoned before it completed."));
        observed_.store(true);
        dropped = MarkCompletedLocked();
    }
    done_.notify_all();
    // `dropped` goes out of scope here, destroying the awaiting frames without resuming them.
}

std::vector<Continuation> TaskStateBase::MarkCompletedLocked() {
    completed_.store(true, std::memory_order_release);
    return std::exchange(continuations_, {});
}

void TaskStateBase::Finish(std::vector<Continuation> todo) {
    done_.notify_all();
    for (auto& c : todo)
        c.Run();
}

void TaskStateBase::ThrowIfFaulted() {
    observed_.store(true);
    if (error_)
        std::rethrow_exception(error_);
}

}  // namespace Engine::Detail
