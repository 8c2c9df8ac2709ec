/*
 * Supplies monotonic time through a replaceable clock, and civil time that is either the system's
 * or pinned. Installing or moving a clock changes the time under its own lock, releases that lock,
 * then wakes the waiters on the shared signal. Keeping the two locks apart lets a waiter read the
 * clock while it holds the signal's mutex.
 */
#include "engine/core/Clock.h"

#include <optional>
#include <vector>

namespace Engine {
namespace {

class SteadyClock final : public Clock {
public:
    double Now() const override {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }
};

std::mutex clockMutex;
std::shared_ptr<Clock>& Installed() {
    static std::shared_ptr<Clock> c = std::make_shared<SteadyClock>();
    return c;
}
// Every clock ever installed stays alive: `Current()` hands out references that a timer thread may still be
// using when a test installs the next clock.
std::vector<std::shared_ptr<Clock>>& Retired() {
    static std::vector<std::shared_ptr<Clock>> r;
    return r;
}

std::mutex wallMutex;
std::optional<WallClock::TimePoint> pinned;

}  // namespace

Clock& Clock::Current() {
    std::lock_guard lock(clockMutex);
    return *Installed();
}

void Clock::Install(std::shared_ptr<Clock> clock) {
    {
        std::lock_guard lock(clockMutex);
        // The old clock is kept before it is replaced, since references from `Current()` do not
        // own it.
        Retired().push_back(Installed());
        Installed() = clock ? std::move(clock) : std::make_shared<SteadyClock>();
    }
    // Taking and releasing the mutex before notifying closes a gap: a waiter that checked the time
    // under this mutex is already asleep when the notice comes, so it cannot miss it.
    Signal& s = AdvanceSignal();
    { std::lock_guard lock(s.mutex); }
    s.changed.notify_all();
}

Clock::Signal& Clock::AdvanceSignal() {
    static Signal s;
    return s;
}

double ManualClock::Now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

void ManualClock::Advance(double seconds) {
    {
        std::lock_guard lock(mutex_);
        if (seconds > 0)
            now_ += seconds;
    }
    Signal& s = AdvanceSignal();
    { std::lock_guard lock(s.mutex); }
    s.changed.notify_all();
}

void ManualClock::Set(double seconds) {
    {
        std::lock_guard lock(mutex_);
        // Time never runs back: at 5.0, `Set(3.0)` leaves 5.0, though waiters are still notified.
        if (seconds > now_)
            now_ = seconds;
    }
    Signal& s = AdvanceSignal();
    { std::lock_guard lock(s.mutex); }
    s.changed.notify_all();
}

WallClock::TimePoint WallClock::Now() {
    std::lock_guard lock(wallMutex);
    return pinned ? *pinned : std::chrono::system_clock::now();
}

void WallClock::Pin(TimePoint t) {
    std::lock_guard lock(wallMutex);
    pinned = t;
}

void WallClock::Advance(std::chrono::system_clock::duration d) {
    std::lock_guard lock(wallMutex);
    // Without a pinned time there is nothing to move, and the call has no effect.
    if (pinned)
        *pinned += d;
}

void WallClock::Unpin() {
    std::lock_guard lock(wallMutex);
    pinned.reset();
}

}  // namespace Engine
