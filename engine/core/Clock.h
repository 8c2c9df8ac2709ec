// Clock and WallClock: the injectable time sources of the engine.
//
// `Clock` is monotonic time in seconds; scene time (`Time`) and `Delay` read it. By default it is the
// system's steady clock; tests install a `ManualClock` and advance it as they step frames. `WallClock` gives
// the civil time (token expiry, dates); tests pin it. Both may be read from any thread; install them on the
// main thread before work starts.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace Engine {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since an arbitrary origin; never decreases.
    virtual double Now() const = 0;

    // The process's clock (the steady clock unless one was installed).
    static Clock& Current();
    // Installs `clock` (nullptr restores the steady clock).
    static void Install(std::shared_ptr<Clock> clock);

    // Waiters on clock time (timers) sleep here: a manual clock notifies it on every advance, so that waits
    // on its time wake without real time passing.
    struct Signal {
        std::mutex mutex;
        std::condition_variable changed;
    };
    static Signal& AdvanceSignal();
};

// A clock that moves only when told to. Thread-safe.
class ManualClock final : public Clock {
public:
    explicit ManualClock(double start = 0.0) : now_(start) {}
    double Now() const override;
    void Advance(double seconds);
    void Set(double seconds);

private:
    mutable std::mutex mutex_;
    double now_;
};

class WallClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    // The current civil time: the system clock, or the fixed time set by `Pin`, moved on by `Advance`.
    static TimePoint Now();
    static void Pin(TimePoint t);
    static void Advance(std::chrono::system_clock::duration d);
    // Back to the system clock.
    static void Unpin();
};

}  // namespace Engine
