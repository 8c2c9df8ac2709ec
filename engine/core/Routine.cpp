/*
 * Drives coroutines frame by frame for one scene. Launch runs a routine to its first wait; the
 * wait's await_suspend notes in the RoutineRun what it waits for, and the two phase functions
 * compare those notes with the frame count, the scene time or the predicate and call Resume. A
 * routine waiting for another is not polled: Finish resumes it within the same call, while StopRun
 * puts it off to the next frame. Ended runs are pruned after a phase's loop, so a walk over runs_
 * by index survives routines that start or stop others.
 */
#include "engine/core/Routine.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "engine/async/Dispatcher.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace Engine {

namespace Detail {

enum class WaitKind { None, Frame, Seconds, EndOfFrame, Until, Routine, AfterStop };

// One started routine: its frame, what it waits for, and who waits for it.
struct RoutineRun : std::enable_shared_from_this<RoutineRun> {
    ~RoutineRun() {
        if (frame)
            frame.destroy();
    }

    RoutineScheduler* scheduler = nullptr;
    Component* owner = nullptr;  // lives at least as long as the run: its routines stop when it is destroyed
    Routine::Frame frame;        // empty once ended or stopped

    WaitKind wait = WaitKind::None;
    int waitFrame = 0;  // the frame in which the wait began (end of frame: the frame to resume in)
    double resumeAt = 0.0;
    std::function<bool()> until;
    std::exception_ptr error;             // a failure of the predicate, rethrown in the routine
    std::shared_ptr<RoutineRun> awaited;  // the routine it waits for
    bool awaitedIsNested = false;         // ... which it started itself, and which stops with it
    // Weak, so that waiting does not keep a run alive. Entries are not taken out when a waiter is
    // stopped; WaitsFor sorts out the stale ones.
    std::vector<std::weak_ptr<RoutineRun>> waiters;

    bool running = false;  // its code is on the stack: its frame must not be destroyed now
    bool stopped = false;
    bool finished = false;
};

}  // namespace Detail

using Detail::RoutineRun;
using Detail::WaitKind;

namespace {
// Absorbs the rounding of a clock stepped by fractions such as 1/60 s.
constexpr double kTimeSlack = 1e-9;

bool WaitsFor(const RoutineRun& waiter, const std::shared_ptr<RoutineRun>& target) {
    return waiter.frame && !waiter.stopped && !waiter.running && waiter.wait == WaitKind::Routine &&
           waiter.awaited == target;
}
}  // namespace

// ---- Routine ----

Routine Routine::promise_type::get_return_object() noexcept {
    return Routine(Frame::from_promise(*this));
}

// Rethrows to learn the exception's type. After it returns the coroutine reaches its final suspend
// point, so Resume sees done() and calls Finish, as after a normal end.
void Routine::promise_type::unhandled_exception() noexcept {
    std::string where = run && run->owner ? " of \"" + run->owner->name() + "\"" : std::string();
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Write("Exception in a routine" + where + ": " + e.what());
    } catch (...) {
        Log::Write("Exception in a routine" + where);
    }
}

Routine::promise_type::NestedWait Routine::promise_type::await_transform(Routine&& inner) noexcept {
    return NestedWait{std::move(inner), run};
}

Routine::promise_type::HandleWait Routine::promise_type::await_transform(
    const RoutineHandle& started) noexcept {
    return HandleWait{started, run};
}

// The self-check matters: without it the frame would be destroyed and its dangling handle kept.
Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (frame_)
            frame_.destroy();
        frame_ = std::exchange(other.frame_, {});
    }
    return *this;
}

Routine::~Routine() {
    if (frame_)
        frame_.destroy();
}

bool RoutineHandle::IsRunning() const {
    std::shared_ptr<RoutineRun> run = run_.lock();
    return run && run->frame && !run->stopped && !run->finished;
}

// ---- Waits ----

void NextFrame::await_suspend(std::coroutine_handle<>) const {
    // await_transform filled in `run`. The phase asks for a frame count above waitFrame, so a wait
    // begun in the Update phase of frame 10 is passed over in that frame's routine phase and ends
    // in frame 11.
    assert(run);
    run->wait = WaitKind::Frame;
    run->waitFrame = Time::frameCount();
}

void WaitForSeconds::await_suspend(std::coroutine_handle<>) const {
    assert(run);
    run->wait = WaitKind::Seconds;
    run->waitFrame = Time::frameCount();
    // A wait of 0.5 begun at scene time 2.0 ends at 2.5. Zero seconds still cost one frame,
    // because waitFrame is tested as well.
    run->resumeAt = Time::time() + seconds;
}

void EndOfFrame::await_suspend(std::coroutine_handle<>) const {
    assert(run);
    std::optional<FramePhase> phase = run->scheduler->scene().phase();
    // Compares by enumerator order, so the phases must be declared in the order they run. Awaited
    // in Update of frame 7 this gives frame 7; awaited in the end-of-frame phase, or between
    // frames, it gives 8.
    bool stillAhead = phase && *phase < FramePhase::EndOfFrame;
    run->wait = WaitKind::EndOfFrame;
    run->waitFrame = Time::frameCount() + (stillAhead ? 0 : 1);
}

void WaitUntil::await_suspend(std::coroutine_handle<>) {
    assert(run);
    run->wait = WaitKind::Until;
    // No frame is noted: a wait begun before the routine phase has its predicate checked again in
    // that same frame.
    run->until = predicate;
}

void WaitUntil::await_resume() const {
    // The exchange clears the error, so a routine that catches it can wait on another predicate
    // without meeting the old failure.
    if (run && run->error)
        std::rethrow_exception(std::exchange(run->error, nullptr));
}

// True keeps the outer routine suspended, false lets it go on at once. Launch runs the inner
// routine's first step inside this call, and that step may stop the outer one, hence the second
// look at `stopped`; Resume then destroys the outer frame.
bool Routine::promise_type::NestedWait::await_suspend(std::coroutine_handle<>) {
    assert(run);
    if (run->stopped)
        return true;
    std::shared_ptr<RoutineRun> child = run->scheduler->Launch(*run->owner, std::move(inner));
    if (run->stopped)
        return true;
    if (child->finished)
        return false;
    // The inner routine was stopped in its first step, before this one was among its waiters, so
    // StopRun could not send it on. It sets the next-frame wait itself.
    if (child->stopped) {
        run->wait = WaitKind::AfterStop;
        run->waitFrame = Time::frameCount();
        return true;
    }
    run->wait = WaitKind::Routine;
    run->awaited = child;
    run->awaitedIsNested = true;
    child->waiters.push_back(run->weak_from_this());
    return true;
}

bool Routine::promise_type::HandleWait::await_suspend(std::coroutine_handle<>) {
    assert(run);
    if (run->stopped)
        return true;
    std::shared_ptr<RoutineRun> target = started.run_.lock();
    if (!target || !target->frame || target->stopped || target->finished)
        return false;
    // Waiting for itself would suspend the routine for an end that it alone can bring about.
    if (target.get() == run) {
        Log::Write("A routine cannot wait for itself to end; it goes on");
        return false;
    }
    run->wait = WaitKind::Routine;
    run->awaited = target;
    run->awaitedIsNested = false;
    target->waiters.push_back(run->weak_from_this());
    return true;
}

// ---- Scheduler ----

RoutineScheduler::RoutineScheduler(Scene& scene) : scene_(scene) {
}

RoutineScheduler::~RoutineScheduler() {
    StopEverything();
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
    assert(Dispatcher::IsMainThread());
    if (!routine.IsValid())
        return {};
    return RoutineHandle(Launch(owner, std::move(routine)));
}

// The promise needs its run before the first step, since await_transform copies that pointer into
// each wait. The run is listed first too, so StopAll finds it if that step destroys the owner.
std::shared_ptr<RoutineRun> RoutineScheduler::Launch(Component& owner, Routine routine) {
    auto run = std::make_shared<RoutineRun>();
    run->scheduler = this;
    run->owner = &owner;
    run->frame = routine.Release();
    run->frame.promise().run = run.get();
    runs_.push_back(run);
    Resume(run);
    return run;
}

// Takes the pointer by value to keep the run alive whatever happens to runs_. The old wait is
// cleared before resuming because the code may set a new one. A run stopped while on the stack
// still has its frame, which is destroyed here.
void RoutineScheduler::Resume(std::shared_ptr<RoutineRun> run) {
    run->wait = WaitKind::None;
    run->until = nullptr;
    run->awaited.reset();
    run->awaitedIsNested = false;
    run->running = true;
    run->frame.resume();
    run->running = false;
    if (run->frame.done()) {
        Finish(run);
    } else if (run->stopped) {
        DestroyFrame(*run);
    }
}

void RoutineScheduler::DestroyFrame(RoutineRun& run) {
    run.until = nullptr;
    run.awaited.reset();
    // The handle is emptied before the frame is destroyed, so destructors of the routine's locals
    // that call back into the scheduler find no frame to resume or destroy again.
    if (Routine::Frame frame = std::exchange(run.frame, {}))
        frame.destroy();
}

void RoutineScheduler::Finish(std::shared_ptr<RoutineRun> run) {
    DestroyFrame(*run);
    // A routine stopped while it ran has already sent its waiters on.
    if (run->stopped)
        return;
    run->finished = true;
    // Waiters resume inside this call: if A waits for B and B for C, the end of C can carry B to
    // its end and then A.
    std::vector<std::weak_ptr<RoutineRun>> waiters = std::exchange(run->waiters, {});
    for (auto& w : waiters) {
        std::shared_ptr<RoutineRun> waiter = w.lock();
        if (waiter && WaitsFor(*waiter, run))
            Resume(waiter);
    }
}

void RoutineScheduler::StopRun(std::shared_ptr<RoutineRun> run) {
    if (run->stopped || run->finished || !run->frame)
        return;
    // Marked before anything else: the nested routine stopped below has this run among its
    // waiters, and WaitsFor must turn it down. A routine awaited through a handle runs on.
    run->stopped = true;
    std::shared_ptr<RoutineRun> awaited = std::exchange(run->awaited, nullptr);
    if (awaited && run->awaitedIsNested)
        StopRun(awaited);
    if (!run->running)
        DestroyFrame(*run);
    // Routines waiting for this one go on in the next frame, as if it had ended.
    std::vector<std::weak_ptr<RoutineRun>> waiters = std::exchange(run->waiters, {});
    for (auto& w : waiters) {
        std::shared_ptr<RoutineRun> waiter = w.lock();
        if (!waiter || !WaitsFor(*waiter, run))
            continue;
        waiter->awaited.reset();
        waiter->wait = WaitKind::AfterStop;
        waiter->waitFrame = Time::frameCount();
    }
}

void RoutineScheduler::Stop(const RoutineHandle& routine, const Component& owner) {
    assert(Dispatcher::IsMainThread());
    std::shared_ptr<RoutineRun> run = routine.run_.lock();
    if (run && run->owner == &owner)
        StopRun(run);
}

void RoutineScheduler::StopAll(const Component& owner) {
    assert(Dispatcher::IsMainThread());
    // By index: a frame's destruction may start routines elsewhere.
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        if (runs_[i]->owner == &owner)
            StopRun(runs_[i]);
    }
}

void RoutineScheduler::StopEverything() {
    for (std::size_t i = 0; i < runs_.size(); ++i)
        StopRun(runs_[i]);
    runs_.clear();
}

void RoutineScheduler::RunRoutinePhase() {
    const int frame = Time::frameCount();
    const double now = Time::time();
    // Routines started during this phase have run their first step already.
    const std::size_t count = runs_.size();
    for (std::size_t i = 0; i < count; ++i) {
        std::shared_ptr<RoutineRun> run = runs_[i];
        if (!run->frame || run->stopped || run->running)
            continue;
        bool due = false;
        switch (run->wait) {
            case WaitKind::Frame:
            case WaitKind::AfterStop:
                due = frame > run->waitFrame;
                break;
            case WaitKind::Seconds:
                // With the slack, a clock reading 0.4999999999 already ends a wait for 0.5;
                // without it, rounding could cost an extra frame.
                due = frame > run->waitFrame && now + kTimeSlack >= run->resumeAt;
                break;
            case WaitKind::Until:
                try {
                    due = run->until();
                } catch (...) {
                    // Counts as due so that the routine resumes, and WaitUntil::await_resume
                    // throws the error there, where the routine can catch it.
                    run->error = std::current_exception();
                    due = true;
                }
                break;
            default:
                break;
        }
        // The predicate may have stopped it.
        if (due && run->frame && !run->stopped)
            Resume(run);
    }
    Prune();
}

std::optional<double> RoutineScheduler::NextStepTime() const {
    const double now = Time::time();
    std::optional<double> next;
    for (const auto& run : runs_) {
        if (!run->frame || run->stopped)
            continue;
        switch (run->wait) {
            case WaitKind::Frame:
            case WaitKind::AfterStop:
            case WaitKind::Until:
            case WaitKind::EndOfFrame:
                return now;
            case WaitKind::Seconds:
                // Waits ending at 3.0 and 2.5 give 2.5. Routines waiting for another add nothing,
                // as that one's own wait decides.
                next = next ? std::min(*next, run->resumeAt) : run->resumeAt;
                break;
            default:
                break;
        }
    }
    return next;
}

void RoutineScheduler::RunEndOfFramePhase() {
    const int frame = Time::frameCount();
    const std::size_t count = runs_.size();
    for (std::size_t i = 0; i < count; ++i) {
        std::shared_ptr<RoutineRun> run = runs_[i];
        if (!run->frame || run->stopped || run->running)
            continue;
        // A routine that awaits EndOfFrame again when resumed here gets the next frame's number,
        // so it does not run twice in one phase.
        if (run->wait == WaitKind::EndOfFrame && frame >= run->waitFrame)
            Resume(run);
    }
    Prune();
}

void RoutineScheduler::Prune() {
    std::erase_if(runs_, [](const std::shared_ptr<RoutineRun>& run) { return !run->frame; });
}

}  // namespace Engine
