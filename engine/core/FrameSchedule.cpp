/*
 * Turns what was seen after a frame into the time of the next one, and remembers when the last
 * frame began so that an early wake keeps the display's pace.
 */
#include "engine/core/FrameSchedule.h"

#include <algorithm>

#include "engine/async/Dispatcher.h"
#include "engine/core/Application.h"
#include "engine/core/Scene.h"

namespace Engine {

FrameSchedule::FrameSchedule(double period) : period_(std::max(period, 0.0)) {
}

FrameSchedule::Signals FrameSchedule::Observe(const Scene& scene, bool changed) {
    Signals signals;
    signals.changed = changed;
    // Taking the request clears it, so a second call for the same frame would miss it.
    signals.frameRequested = Application::TakeFrameRequest();
    signals.workQueued = Dispatcher::HasWork();
    signals.routineStep = scene.NextRoutineStep();
    return signals;
}

std::optional<double> FrameSchedule::AfterFrame(double start, const Signals& signals) {
    lastStart_ = start;
    const double next = start + period_;
    if (signals.changed || signals.frameRequested || signals.workQueued)
        return next;
    // With a start of 10.0 and a period of 0.02, a step at 10.5 gives 10.5, while one at 10.0
    // gives 10.02.
    if (signals.routineStep)
        return std::max(*signals.routineStep, next);
    return std::nullopt;
}

double FrameSchedule::Woken(double now) const {
    return lastStart_ ? std::max(now, *lastStart_ + period_) : now;
}

}  // namespace Engine
