// Cooperative cancellation: a CancellationTokenSource cancels, the CancellationTokens it hands out observe.
//
// Sources and tokens are cheap handles to shared state; copies of a source share it. To renew, replace the
// source with a new one (after disposing the old): tokens handed out before keep the old state. A token made
// by default is CancellationToken::None(), which is never cancelled. A callback registered on a token runs
// exactly once: at once, on the registering thread, when the token is already cancelled; otherwise on the
// thread that calls Cancel. Disposing its registration (or letting it go) before then means it never runs; a
// disposal from another thread while the callback runs waits for it to end. Every member may be called from
// any thread.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

namespace Engine {

// The failure of an operation that was cancelled.
class OperationCanceledException : public std::exception {
public:
    const char* what() const noexcept override { return "The operation was canceled."; }
};

namespace Detail {
class CancellationState;
}

// Keeps a callback registered; unregisters when disposed or destroyed. Move-only.
class CancellationRegistration {
public:
    CancellationRegistration() = default;
    CancellationRegistration(CancellationRegistration&& other) noexcept;
    CancellationRegistration& operator=(CancellationRegistration&& other) noexcept;
    CancellationRegistration(const CancellationRegistration&) = delete;
    CancellationRegistration& operator=(const CancellationRegistration&) = delete;
    ~CancellationRegistration() { Dispose(); }

    // Unregisters the callback if it has not run yet. Idempotent.
    void Dispose() noexcept;

private:
    friend class CancellationToken;
    CancellationRegistration(std::shared_ptr<Detail::CancellationState> state, std::uint64_t id) noexcept
        : state_(std::move(state)), id_(id) {}
    std::shared_ptr<Detail::CancellationState> state_;
    std::uint64_t id_ = 0;
};

class CancellationToken {
public:
    // The token that is never cancelled.
    CancellationToken() = default;
    static CancellationToken None() { return {}; }

    bool IsCancellationRequested() const;
    // False for None(): nothing can ever cancel it.
    bool CanBeCanceled() const { return state_ != nullptr; }
    // Throws OperationCanceledException when cancellation was requested.
    void ThrowIfCancellationRequested() const;

    // Runs `callback` once when the token is cancelled (at once if it already is). A callback that throws
    // during Register propagates from Register.
    [[nodiscard]] CancellationRegistration Register(std::function<void()> callback) const;

private:
    friend class CancellationTokenSource;
    explicit CancellationToken(std::shared_ptr<Detail::CancellationState> state) : state_(std::move(state)) {}
    std::shared_ptr<Detail::CancellationState> state_;
};

class CancellationTokenSource {
public:
    // A new, uncancelled source.
    CancellationTokenSource();

    CancellationToken Token() const;
    bool IsCancellationRequested() const;

    // Requests cancellation and runs the registered callbacks on this thread, in the order of registration.
    // Later calls do nothing. If callbacks throw, all still run and the first failure is rethrown.
    // Throws std::logic_error on a disposed source.
    void Cancel();

    // Marks the source disposed and drops the callbacks that have not run (they never will). Its tokens keep
    // answering IsCancellationRequested.
    void Dispose();
    bool IsDisposed() const;

private:
    std::shared_ptr<Detail::CancellationState> state_;
};

}  // namespace Engine
