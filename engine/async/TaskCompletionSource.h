// TaskCompletionSource<T>: a task completed by hand, for work that does not run as a coroutine (a transfer on
// a transport thread, a callback of a platform service).
//
// Copies share one task. The first SetResult/SetException decides the outcome; the Set... calls throw
// std::logic_error when it was already decided, the TrySet... calls return false. When the last copy goes
// without having decided, the task fails (std::runtime_error), so that nothing awaits it forever. Any thread.
#pragma once

#include <exception>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "engine/async/Task.h"

namespace Engine {

template <typename T = void>
class TaskCompletionSource {
public:
    TaskCompletionSource() : source_(std::make_shared<Source>()) {}

    // The task this source completes (the same task for every call).
    Engine::Task<T> Task() const { return Detail::TaskAccess::Make(source_->state); }

    template <typename U>
    bool TrySetResult(U&& value) const requires(!std::is_void_v<T>) {
        return source_->state->TrySetValue(std::forward<U>(value));
    }
    bool TrySetResult() const requires std::is_void_v<T> { return source_->state->TrySetValue(); }
    bool TrySetException(std::exception_ptr error) const {
        return source_->state->TrySetException(std::move(error));
    }

    template <typename U>
    void SetResult(U&& value) const requires(!std::is_void_v<T>) {
        if (!TrySetResult(std::forward<U>(value)))
            ThrowCompleted();
    }
    void SetResult() const requires std::is_void_v<T> {
        if (!TrySetResult())
            ThrowCompleted();
    }
    void SetException(std::exception_ptr error) const {
        if (!TrySetException(std::move(error)))
            ThrowCompleted();
    }

private:
    struct Source {
        Source() : state(std::make_shared<Detail::TaskState<T>>()) {}
        Source(const Source&) = delete;
        Source& operator=(const Source&) = delete;
        ~Source() {
            state->TrySetException(std::make_exception_ptr(
                std::runtime_error("The task's completion source was released before the task completed.")));
        }
        std::shared_ptr<Detail::TaskState<T>> state;
    };

    [[noreturn]] static void ThrowCompleted() { throw std::logic_error("The task has already completed."); }

    std::shared_ptr<Source> source_;
};

}  // namespace Engine
