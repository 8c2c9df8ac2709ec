/*
 * Implements cancellation as one mutex-guarded state shared by sources, tokens and registrations.
 * Registering moves a callback into a map under a rising id, and the registration later removes it
 * by that id. Cancelling sets the flag once, then takes callbacks out one at a time and runs them
 * without the lock, so a callback may itself register, dispose or query. Disposing a source
 * empties the map but leaves the flag as it was.
 */
#include "engine/async/Cancellation.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

namespace Engine {
namespace Detail {

class CancellationState {
public:
    // Acquire pairs with the release store in Cancel: a thread that sees true also sees what the
    // cancelling thread wrote before it.
    bool IsCancellationRequested() const { return cancelled_.load(std::memory_order_acquire); }

    bool IsDisposed() const {
        std::lock_guard lock(mutex_);
        return disposed_;
    }

    // Stores `callback` and gives its id; 0 when it was not stored (cancelled: the caller runs it; disposed:
    // it is dropped).
    std::uint64_t Add(std::function<void()>& callback) {
        std::lock_guard lock(mutex_);
        if (IsCancellationRequested() || disposed_)
            return 0;
        const std::uint64_t id = nextId_++;
        callbacks_.emplace(id, std::move(callback));
        return id;
    }

    void Remove(std::uint64_t id) {
        // Declared before the lock and destroyed after it is released: destroying captured objects
        // can run code that comes back to this state, and the mutex is not recursive.
        std::function<void()> removed;
        std::unique_lock lock(mutex_);
        auto it = callbacks_.find(id);
        if (it != callbacks_.end()) {
            removed = std::move(it->second);
            // A callback that disposes its own registration must not wait here, as it would wait
            // for itself to end.
            callbacks_.erase(it);
        } else if (running_ == id && runningThread_ != std::this_thread::get_id()) {
            // The callback is running on the cancelling thread: whatever it uses must outlive it.
            finished_.wait(lock, [&] { return running_ != id; });
        }
        lock.unlock();
    }

    void Cancel() {
        {
            std::lock_guard lock(mutex_);
            if (disposed_)
                throw std::logic_error("The cancellation source has been disposed.");
            if (IsCancellationRequested())
                return;
            // Set under the mutex that Add holds, so a callback is either in the map before this
            // and gets run below, or is refused and run by Register. The map can only shrink from
            // here on, which ends the loop.
            cancelled_.store(true, std::memory_order_release);
            runningThread_ = std::this_thread::get_id();
        }
        std::exception_ptr firstFailure;
        for (;;) {
            // Local to one turn of the loop, so the callable and its captures are destroyed before
            // `running_` moves on and a waiting Remove returns.
            std::function<void()> callback;
            {
                std::lock_guard lock(mutex_);
                if (callbacks_.empty()) {
                    running_ = 0;
                    finished_.notify_all();
                    break;
                }
                auto first = callbacks_.begin();
                // Changed in the same locked step as the erase, so Remove finds an unfinished
                // callback either in the map or as the running one. The notify below releases
                // those waiting for the previous id.
                running_ = first->first;
                callback = std::move(first->second);
                callbacks_.erase(first);
                finished_.notify_all();
            }
            try {
                callback();
            } catch (...) {
                if (!firstFailure)
                    firstFailure = std::current_exception();
            }
        }
        if (firstFailure)
            std::rethrow_exception(firstFailure);
    }

    void Dispose() {
        // Outlives the lock, for the same reason as `removed` in Remove.
        std::map<std::uint64_t, std::function<void()>> dropped;
        std::lock_guard lock(mutex_);
        disposed_ = true;
        dropped.swap(callbacks_);
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable finished_;
    std::atomic<bool> cancelled_{false};
    bool disposed_ = false;
    std::map<std::uint64_t, std::function<void()>> callbacks_;
    // Starts at 1 because 0 means "not stored" from Add and "none running" in `running_`.
    std::uint64_t nextId_ = 1;
    std::uint64_t running_ = 0;
    std::thread::id runningThread_;
};

}  // namespace Detail

// ---- CancellationRegistration ----

CancellationRegistration::CancellationRegistration(CancellationRegistration&& other) noexcept
    : state_(std::move(other.state_)), id_(std::exchange(other.id_, 0)) {
}

CancellationRegistration& CancellationRegistration::operator=(CancellationRegistration&& other) noexcept {
    if (this != &other) {
        // Unregisters the callback held so far, which can block while it runs on another thread.
        Dispose();
        state_ = std::move(other.state_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void CancellationRegistration::Dispose() noexcept {
    if (auto state = std::exchange(state_, nullptr))
        state->Remove(std::exchange(id_, 0));
}

// ---- CancellationToken ----

bool CancellationToken::IsCancellationRequested() const {
    return state_ && state_->IsCancellationRequested();
}

void CancellationToken::ThrowIfCancellationRequested() const {
    if (IsCancellationRequested())
        throw OperationCanceledException();
}

CancellationRegistration CancellationToken::Register(std::function<void()> callback) const {
    if (!state_ || !callback)
        return {};
    // Add moves from `callback` only when it stores it, so after a 0 it is still whole and can be
    // called below.
    const std::uint64_t id = state_->Add(callback);
    if (id != 0)
        return CancellationRegistration(state_, id);
    // A 0 has two causes: cancelled runs the callback here, outside the lock, and disposed without
    // cancellation drops it. A source cancelled first and disposed later still runs it.
    if (state_->IsCancellationRequested())
        callback();
    return {};
}

// ---- CancellationTokenSource ----

CancellationTokenSource::CancellationTokenSource() : state_(std::make_shared<Detail::CancellationState>()) {
}

CancellationToken CancellationTokenSource::Token() const {
    return CancellationToken(state_);
}

bool CancellationTokenSource::IsCancellationRequested() const {
    return state_->IsCancellationRequested();
}

void CancellationTokenSource::Cancel() {
    state_->Cancel();
}

void CancellationTokenSource::Dispose() {
    state_->Dispose();
}

bool CancellationTokenSource::IsDisposed() const {
    return state_->IsDisposed();
}

}  // namespace Engine
