/*
 * Holds one process-wide time state, which Begin clears and StartFrame advances as offsets from an
 * origin on the clock. The plain getters return what StartFrame stored, while realtimeSinceStartup
 * reads the clock at each call. The state registers its own reset on first use.
 */
#include "engine/core/Time.h"

#include <cassert>
#include <optional>

#include "engine/async/Dispatcher.h"
#include "engine/core/Clock.h"
#include "engine/core/StaticState.h"

namespace Engine {
namespace {

struct TimeState {
    // Clock reading at the Begin; until a scene begins, the first reading.
    std::optional<double> origin;
    double time = 0.0;
    double deltaTime = 0.0;
    int frameCount = 0;
};

TimeState& State() {
    static TimeState state;
    static const bool registered = [] {
        StaticState::Register([] { State() = TimeState{}; });
        return true;
    }();
    (void)registered;
    return state;
}

}  // namespace

double Time::time() {
    assert(Dispatcher::IsMainThread());
    return State().time;
}

double Time::deltaTime() {
    assert(Dispatcher::IsMainThread());
    return State().deltaTime;
}

int Time::frameCount() {
    assert(Dispatcher::IsMainThread());
    return State().frameCount;
}

double Time::realtimeSinceStartup() {
    assert(Dispatcher::IsMainThread());
    TimeState& s = State();
    double now = Clock::Current().Now();
    if (!s.origin)
        s.origin = now;
    return now - *s.origin;
}

void Time::Begin(double now) {
    TimeState& s = State();
    s = TimeState{};
    s.origin = now;
}

void Time::StartFrame(double now) {
    TimeState& s = State();
    // After a reset the origin can be empty; this frame then gets time 0 and delta 0.
    if (!s.origin)
        s.origin = now;
    double t = now - *s.origin;
    // Uses the previous time before it is overwritten: with origin 10, frames at 10.5 and 10.75
    // give deltas 0.5 and 0.25.
    s.deltaTime = t - s.time;
    s.time = t;
    ++s.frameCount;
}

}  // namespace Engine
