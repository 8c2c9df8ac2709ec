// Routine: work spread over frames, written as a C++20 coroutine that the scene resumes.
//
//     Routine FadeIn(Group& group) {
//         while (...) { ...; co_await NextFrame(); }
//     }
//     StartRoutine(FadeIn(group));
//
// Calling a routine function only makes the routine; `Component::StartRoutine` runs it at once up to its
// first wait, and the scene resumes it afterwards (so a routine that never waits has finished when
// StartRoutine returns). A routine waits only for what is listed here; it cannot await a task, whose
// continuation would bypass the scene:
// - `co_await NextFrame()`: resumes in the routine phase of the next frame.
// - `co_await WaitForSeconds(s)`: resumes in the routine phase of the first later frame whose
//   `Time::time()` is at or past the scene time at which the wait began plus `s` (1e-9 s of slack absorbs
//   the rounding of a stepped clock).
// - `co_await EndOfFrame()`: resumes in the end-of-frame phase of the current frame, after rendering (of
//   the next frame when awaited outside a frame or in the end-of-frame phase itself).
// - `co_await WaitUntil(predicate)`: goes on at once when the predicate already holds, otherwise checks it
//   in every routine phase; a failure of the predicate is raised inside the routine.
// - `co_await Other()`: starts the other routine on the same component, whose first step runs at once;
//   resumes as soon as it has ended (at once when it never waited). Stopping the outer routine stops the
//   inner one.
// - `co_await handle` (a RoutineHandle of a started routine): resumes as soon as that routine has ended, at
//   once when it no longer runs. When that routine is stopped instead of ending, the waiting routine
//   resumes in the routine phase of the next frame, as if it had ended.
// An exception that escapes a routine is written to the log and ends that routine only (routines waiting
// for it go on as if it had ended). Routines of a component stop (their frames destroyed, never resumed)
// when it is destroyed or its object becomes inactive in the hierarchy; turning the component off does not
// stop them. A routine stopped while its own code runs (it destroyed its object) goes on to its next wait,
// where it ends.
//
// Main thread only.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace Engine {

class Component;
class Scene;
class Routine;

namespace Detail {
struct RoutineRun;
}

// ---- Waits ----
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> routine) const;
    void await_resume() const noexcept {}
    Detail::RoutineRun* run = nullptr;
};

struct WaitForSeconds {
    explicit WaitForSeconds(double seconds) : seconds(seconds) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> routine) const;
    void await_resume() const noexcept {}
    double seconds;
    Detail::RoutineRun* run = nullptr;
};

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> routine) const;
    void await_resume() const noexcept {}
    Detail::RoutineRun* run = nullptr;
};

struct WaitUntil {
    explicit WaitUntil(std::function<bool()> predicate) : predicate(std::move(predicate)) {}
    bool await_ready() const { return predicate(); }
    void await_suspend(std::coroutine_handle<> routine);
    // Rethrows a failure of the predicate inside the routine.
    void await_resume() const;
    std::function<bool()> predicate;
    Detail::RoutineRun* run = nullptr;
};

template <class W>
concept SceneWait = std::is_same_v<std::remove_cvref_t<W>, NextFrame> ||
    std::is_same_v<std::remove_cvref_t<W>, WaitForSeconds> ||
    std::is_same_v<std::remove_cvref_t<W>, EndOfFrame> || std::is_same_v<std::remove_cvref_t<W>, WaitUntil>;

class RoutineHandle;

// ---- The routine ----
class Routine {
public:
    struct promise_type {
        Routine get_return_object() noexcept;
        // Nothing runs until the routine is started.
        std::suspend_always initial_suspend() noexcept { return {}; }
        // The scene destroys the frame after it has ended.
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;

        // Only the scene's waits can be awaited (see above).
        template <SceneWait Wait>
        std::remove_cvref_t<Wait> await_transform(Wait&& wait) const {
            std::remove_cvref_t<Wait> bound = std::forward<Wait>(wait);
            bound.run = run;
            return bound;
        }
        struct NestedWait;
        NestedWait await_transform(Routine&& inner) noexcept;
        struct HandleWait;
        HandleWait await_transform(const RoutineHandle& started) noexcept;

        // The run this frame belongs to; set when it is started.
        Detail::RoutineRun* run = nullptr;
    };
    using Frame = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : frame_(std::exchange(other.frame_, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    // A routine that was never started is dropped without running.
    ~Routine();

    // False for a default-made or moved-from routine.
    bool IsValid() const noexcept { return static_cast<bool>(frame_); }

private:
    friend class RoutineScheduler;
    explicit Routine(Frame frame) noexcept : frame_(frame) {}
    Frame Release() noexcept { return std::exchange(frame_, {}); }
    Frame frame_;
};

// Names a started routine; tests true while it still runs.
class RoutineHandle {
public:
    RoutineHandle() = default;
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }

private:
    friend class RoutineScheduler;
    friend struct Routine::promise_type::HandleWait;
    explicit RoutineHandle(std::weak_ptr<Detail::RoutineRun> run) : run_(std::move(run)) {}
    std::weak_ptr<Detail::RoutineRun> run_;
};

struct Routine::promise_type::NestedWait {
    bool await_ready() const noexcept { return !inner.IsValid(); }
    bool await_suspend(std::coroutine_handle<> outer);
    void await_resume() const noexcept {}
    Routine inner;
    Detail::RoutineRun* run;
};

struct Routine::promise_type::HandleWait {
    bool await_ready() const { return !started.IsRunning(); }
    bool await_suspend(std::coroutine_handle<> outer);
    void await_resume() const noexcept {}
    RoutineHandle started;
    Detail::RoutineRun* run;
};

// The routines of one scene: the scene starts, stops and resumes them through it.
class RoutineScheduler {
public:
    explicit RoutineScheduler(Scene& scene);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the routine's first step on behalf of `owner` (the caller checked that it may start).
    RoutineHandle Start(Component& owner, Routine routine);
    // Stops `routine` when `owner` started it.
    void Stop(const RoutineHandle& routine, const Component& owner);
    void StopAll(const Component& owner);
    // Stops every routine (the scene is going away).
    void StopEverything();

    void RunRoutinePhase();
    void RunEndOfFramePhase();
    // The scene time of the next step any routine waits for: the current frame's time when one steps every
    // frame (a frame wait, a condition, the end of a frame), the earliest timed wait's end otherwise; none
    // when every routine waits for another or there is none.
    std::optional<double> NextStepTime() const;

    Scene& scene() const { return scene_; }

private:
    friend struct Routine::promise_type::NestedWait;
    friend struct Routine::promise_type::HandleWait;

    std::shared_ptr<Detail::RoutineRun> Launch(Component& owner, Routine routine);
    void Resume(std::shared_ptr<Detail::RoutineRun> run);
    void StopRun(std::shared_ptr<Detail::RoutineRun> run);
    void Finish(std::shared_ptr<Detail::RoutineRun> run);
    static void DestroyFrame(Detail::RoutineRun& run);
    void Prune();

    Scene& scene_;
    std::vector<std::shared_ptr<Detail::RoutineRun>> runs_;
};

}  // namespace Engine
