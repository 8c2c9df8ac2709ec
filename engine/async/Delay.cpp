#include "engine/async/Delay.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Clock.h"

namespace Engine {
namespace {

using State = Detail::TaskState<void>;

// Completes delays in the order they fall due. It waits on the clock's advance signal, so a manual clock's
// advance wakes it at once, and with a real-time bound, so that the steady clock's passing time is seen too.
class Timer {
public:
    static Timer& Instance() {
        static Timer timer;
        return timer;
    }

    std::uint64_t Add(double due, std::shared_ptr<State> state) {
        std::uint64_t id;
        {
            std::lock_guard lock(signal_.mutex);
            id = nextId_++;
            byDue_.emplace(Key{due, id}, std::move(state));
            dueOf_.emplace(id, due);
        }
        signal_.changed.notify_all();
        return id;
    }

    void Remove(std::uint64_t id) {
        std::shared_ptr<State> removed;
        std::lock_guard lock(signal_.mutex);
        auto it = dueOf_.find(id);
        if (it == dueOf_.end())
            return;
        auto entry = byDue_.find(Key{it->second, id});
        removed = std::move(entry->second);
        byDue_.erase(entry);
        dueOf_.erase(it);
    }

private:
    using Key = std::pair<double, std::uint64_t>;
    static constexpr std::chrono::milliseconds kLongestWait{200};

    Timer() : signal_(Clock::AdvanceSignal()) {
        // Both are made before the thread starts, so they outlive it at exit.
        Clock::Current();
        thread_ = std::thread([this] { Loop(); });
    }

    ~Timer() {
        std::map<Key, std::shared_ptr<State>> pending;
        {
            std::lock_guard lock(signal_.mutex);
            stopping_ = true;
            pending.swap(byDue_);
            dueOf_.clear();
        }
        signal_.changed.notify_all();
        thread_.join();
        for (auto& [key, state] : pending)
            state->Abandon();
    }

    void Loop() {
        std::unique_lock lock(signal_.mutex);
        while (!stopping_) {
            if (byDue_.empty()) {
                signal_.changed.wait(lock);
                continue;
            }
            // Read under the signal's lock: an advance after this read notifies only once this thread waits.
            const double now = Clock::Current().Now();
            std::vector<std::shared_ptr<State>> due;
            while (!byDue_.empty() && byDue_.begin()->first.first <= now) {
                auto first = byDue_.begin();
                dueOf_.erase(first->first.second);
                due.push_back(std::move(first->second));
                byDue_.erase(first);
            }
            if (!due.empty()) {
                lock.unlock();
                for (auto& state : due)
                    state->TrySetValue();
                due.clear();
                lock.lock();
                continue;
            }
            const std::chrono::duration<double> remaining(byDue_.begin()->first.first - now);
            signal_.changed.wait_for(lock, std::min<std::chrono::duration<double>>(remaining, kLongestWait));
        }
    }

    Clock::Signal& signal_;
    std::map<Key, std::shared_ptr<State>> byDue_;
    std::unordered_map<std::uint64_t, double> dueOf_;
    std::uint64_t nextId_ = 1;
    bool stopping_ = false;
    std::thread thread_;
};

std::exception_ptr Canceled() {
    return std::make_exception_ptr(OperationCanceledException());
}

}  // namespace

Task<void> Delay(double seconds, CancellationToken token) {
    if (token.IsCancellationRequested())
        return Task<void>::FromException(Canceled());
    if (!(seconds > 0))
        return Task<void>::CompletedTask();

    auto state = std::make_shared<State>();
    const double due = Clock::Current().Now() + seconds;
    const std::uint64_t id = Timer::Instance().Add(due, state);
    if (token.CanBeCanceled()) {
        auto registration = std::make_shared<CancellationRegistration>(
            token.Register([weak = std::weak_ptr<State>(state), id] {
                auto pending = weak.lock();
                Timer::Instance().Remove(id);
                if (pending)
                    pending->TrySetException(Canceled());
            }));
        // The registration lives until the delay ends either way, then unregisters.
        state->AddContinuation(Detail::Continuation([registration] {}));
    }
    return Detail::TaskAccess::Make(std::move(state));
}

}  // namespace Engine
