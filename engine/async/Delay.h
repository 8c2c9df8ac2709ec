// Delay: a task that completes after a span of clock time.
//
// The time is that of `Clock::Current()`: the steady clock in the app, a ManualClock in tests, which then
// complete delays only as they advance it (no real time has to pass). One timer thread serves every delay;
// the awaiter resumes as for any task (on the main thread when it awaited there). Any thread may call.
#pragma once

#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"

namespace Engine {

// Completes once the clock reaches the time of the call plus `seconds` (at once for zero, a negative span or
// NaN). Cancelling `token` before then fails the task with OperationCanceledException; so does a token that
// is already cancelled.
Task<void> Delay(double seconds, CancellationToken token = {});

}  // namespace Engine
