/*
 * Pins down when a routine, a coroutine started on a component, takes its steps and what ends it.
 * Tests append notes such as "tick@2" to one list, so a single comparison checks both the order
 * and the frame of each step. StartRoutine runs the body up to its first wait at once; later steps
 * come from the frames that Step() drives. Frame 0 is the time before the first Step(). Where a
 * stop matters, a sentinel inside the coroutine frame shows that the frame was destroyed and not
 * merely left suspended.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/async/Dispatcher.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "tests/support/SceneFixture.h"

namespace Engine {
namespace {

using Events = std::vector<std::string>;

// Set when a routine's frame is destroyed (its locals go with it). Shared, since a routine that runs on may
// outlive the test body that made the flag.
using Flag = std::shared_ptr<bool>;
Flag MakeFlag() {
    return std::make_shared<bool>(false);
}

// Must not be copied: the destructor of a copy would set the shared flag while the routine is
// still alive. The flag is written without a check, so it must not be null.
struct FrameSentinel {
    explicit FrameSentinel(Flag destroyed) : destroyed(std::move(destroyed)) {}
    ~FrameSentinel() { *destroyed = true; }
    Flag destroyed;
};

class Host : public Component {};

class RoutineTest : public Testing::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // Added before the scene begins, so each test starts with a live host at frame count 0.
        host = scene().CreateObject("host")->AddComponent<Host>();
        scene().Begin();
    }
    void Note(const std::string& what) { events.push_back(what + "@" + std::to_string(Time::frameCount())); }

    // Notes each frame it runs in, forever.
    Routine Ticker(std::string name, Flag frameDestroyed) {
        // Both parameters are taken by value and so live in the coroutine frame. A reference to
        // the temporary string made from a literal would dangle at the second tick.
        FrameSentinel sentinel(frameDestroyed);
        while (true) {
            Note(name);
            co_await NextFrame();
        }
    }

    Handle<Host> host;
    Events events;
};

TEST_F(RoutineTest, RoutineThatNeverWaitsIsDoneWhenStartReturns) {
    int result = 0;
    auto compute = [](int& out) -> Routine {
        out = 42;
        co_return;
    };
    // The body runs to completion inside this call, so the handle returned already reads false.
    RoutineHandle h = host->StartRoutine(compute(result));
    EXPECT_EQ(result, 42);
    EXPECT_FALSE(h);
}

TEST_F(RoutineTest, MakingARoutineRunsNothingUntilItIsStarted) {
    bool ran = false;
    auto body = [](bool& ran) -> Routine {
        ran = true;
        co_return;
    };
    {
        // Calling the coroutine only builds its frame. Leaving the scope destroys that frame with
        // the body never entered.
        Routine r = body(ran);
        EXPECT_FALSE(ran);
    }
    EXPECT_FALSE(ran) << "a routine never started is dropped without running";
}

TEST_F(RoutineTest, NextFrameResumesInTheRoutinePhaseOfTheNextFrame) {
    Step();
    host->StartRoutine(Ticker("tick", MakeFlag()));
    // Posted between frames, it waits for frame 2 and runs there after the routine phase, which is
    // why "tick@2" precedes "main@2".
    Dispatcher::PostToMain([&] { Note("main"); });
    Step();
    Step();
    EXPECT_EQ(events, (Events{"tick@1", "tick@2", "main@2", "tick@3"}));
}

struct SecondsCase {
    const char* name;
    // Both in seconds: the time waited for and the length of each frame.
    double wait, dt;
    int frames;  // after the one in which it began
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case by its name
// instead of its raw bytes.
void PrintTo(const SecondsCase& c, std::ostream* out) {
    *out << c.name;
}

// RoutineTest already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class WaitForSecondsTest : public RoutineTest, public ::testing::WithParamInterface<SecondsCase> {};

TEST_P(WaitForSecondsTest, ResumesOnTheFirstFrameAtOrPastTheEnd) {
    const SecondsCase& c = GetParam();
    Step(c.dt);
    double began = -1, resumed = -1;
    // The captures live in the lambda object, not in the coroutine frame, so `wait` has to stay in
    // scope for as long as its routine can resume.
    auto wait = [&](double seconds) -> Routine {
        began = Time::time();
        co_await WaitForSeconds(seconds);
        resumed = Time::time();
    };
    RoutineHandle h = host->StartRoutine(wait(c.wait));
    // Steps one frame fewer than expected, with the routine still waiting after each. For 0.1 s at
    // 60 Hz five frames reach about 0.083 s, and the sixth, stepped after the loop, reaches 0.1 s.
    for (int i = 1; i < c.frames; ++i) {
        Step(c.dt);
        ASSERT_TRUE(h) << "resumed early, after " << i << " frames";
    }
    Step(c.dt);
    EXPECT_FALSE(h);
    // The tolerance covers rounding in the summed frame times: six times 1/60 may land a hair
    // below 0.1 and must still count as the end.
    EXPECT_GE(resumed - began, c.wait - 1e-9);
    // A zero wait is left out because it had already run out in the frame before, yet it still
    // resumes one frame later.
    if (c.wait > 0) {
        EXPECT_LT(resumed - began - c.dt, c.wait - 1e-9) << "the frame before had not reached the end";
    }
}

INSTANTIATE_TEST_SUITE_P(Waits, WaitForSecondsTest,
                         ::testing::Values(SecondsCase{"TenMillisecondsAt60Hz", 0.01, 1.0 / 60, 1},
                                           SecondsCase{"TenthAt60HzDespiteRounding", 0.1, 1.0 / 60, 6},
                                           SecondsCase{"HalfSecondAt10Hz", 0.5, 0.1, 5},
                                           SecondsCase{"ZeroWaitsForTheNextFrame", 0.0, 1.0 / 60, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

class Updater : public Component {
public:
    // May be empty, in which case the update does nothing.
    std::function<void()> onUpdate;
    void OnUpdate() override {
        // A copy: the function may replace itself.
        if (auto run = onUpdate)
            run();
    }
};

TEST_F(RoutineTest, EndOfFrameResumesAfterRenderingInTheSameFrame) {
    auto atEnd = [&]() -> Routine {
        Note("started");
        co_await EndOfFrame();
        Note("end");
        // Awaited while the end-of-frame phase is running, this is not served by that same phase.
        // It resumes in the next frame, after "render@2".
        co_await EndOfFrame();
        Note("end again");
    };
    scene().SetPhaseHook(FramePhase::Render, [&] { Note("render"); });
    auto updater = scene().CreateObject("u")->AddComponent<Updater>();
    updater->onUpdate = [&] {
        // Clears itself so that the routine starts once. The captures stay valid for the next line
        // because OnUpdate calls a copy.
        updater->onUpdate = nullptr;
        host->StartRoutine(atEnd());
    };
    Step();
    Step();
    EXPECT_EQ(events, (Events{"started@1", "render@1", "end@1", "render@2", "end again@2"}));
}

TEST_F(RoutineTest, EndOfFrameAwaitedOutsideAFrameWaitsForTheNextOne) {
    auto atEnd = [&]() -> Routine {
        co_await EndOfFrame();
        Note("end");
    };
    // Started at frame 0 with no frame under way, so the first end of frame to come is that of
    // frame 1.
    host->StartRoutine(atEnd());
    Step();
    EXPECT_EQ(events, (Events{"end@1"}));
}

TEST_F(RoutineTest, WaitUntilGoesOnAtOnceOrInTheFirstRoutinePhaseThatFindsItTrue) {
    bool ready = true;
    int checks = 0;
    auto waiter = [&]() -> Routine {
        // Already true when awaited, so the routine goes on without suspending and notes
        // "first@0".
        co_await WaitUntil([&] { return ready; });
        Note("first");
        ready = false;
        co_await WaitUntil([&] {
            ++checks;
            return ready;
        });
        Note("second");
    };
    host->StartRoutine(waiter());
    EXPECT_EQ(events, (Events{"first@0"}));
    StepFrames(3);
    ready = true;
    Step();
    EXPECT_EQ(events, (Events{"first@0", "second@4"}));
    // One check in frame 0, three false ones in frames 1 to 3 and the true one in frame 4 make
    // five.
    EXPECT_EQ(checks, 5) << "once at the wait, then once per routine phase";
}

TEST_F(RoutineTest, NestedRoutineRunsItsFirstStepAtOnceAndTheOuterResumesWhenItEnds) {
    auto inner = [&]() -> Routine {
        Note("inner first");
        co_await NextFrame();
        Note("inner second");
        co_await NextFrame();
        Note("inner last");
    };
    auto quick = [&]() -> Routine {
        Note("quick");
        co_return;
    };
    auto outer = [&]() -> Routine {
        Note("outer before");
        // The inner routine starts inside this await, hence "inner first@0". When it ends in frame
        // 2 the outer goes on in that same frame, and `quick`, which never waits, costs no frame
        // either.
        co_await inner();
        Note("outer after");
        co_await quick();
        Note("outer end");
    };
    RoutineHandle h = host->StartRoutine(outer());
    EXPECT_EQ(events, (Events{"outer before@0", "inner first@0"}));
    StepFrames(2);
    EXPECT_FALSE(h);
    EXPECT_EQ(events, (Events{"outer before@0", "inner first@0", "inner second@1", "inner last@2",
                              "outer after@2", "quick@2", "outer end@2"}));
}

TEST_F(RoutineTest, StoppingTheOuterRoutineStopsTheNestedOne) {
    Flag innerDestroyed = MakeFlag();
    // The handle names the outer routine only. The ticker belongs to the await, so destroying the
    // outer frame has to take the inner one with it.
    auto outer = [&]() -> Routine { co_await Ticker("inner", innerDestroyed); };
    RoutineHandle h = host->StartRoutine(outer());
    Step();
    host->StopRoutine(h);
    EXPECT_FALSE(h);
    EXPECT_TRUE(*innerDestroyed);
    Step();
    EXPECT_EQ(events, (Events{"inner@0", "inner@1"}));
}

TEST_F(RoutineTest, WaitingForAStartedRoutineResumesWhenItEndsOrTheFrameAfterItIsStopped) {
    auto worker = [&](int frames) -> Routine {
        for (int i = 0; i < frames; ++i)
            co_await NextFrame();
        Note("worker done");
    };
    auto waiter = [&](RoutineHandle target, std::string name) -> Routine {
        co_await target;
        Note(name);
    };
    RoutineHandle ends = host->StartRoutine(worker(2));
    RoutineHandle stopped = host->StartRoutine(worker(100));
    host->StartRoutine(waiter(ends, "after end"));
    host->StartRoutine(waiter(stopped, "after stop"));
    // An empty handle gives nothing to wait for, so this waiter finishes within StartRoutine.
    host->StartRoutine(waiter(RoutineHandle(), "empty handle"));
    EXPECT_EQ(events, (Events{"empty handle@0"}));
    Step();
    // Stopped between frames 1 and 2. The waiter is not run from here but in frame 2; otherwise
    // its note would read "@1".
    host->StopRoutine(stopped);
    Step();
    // One more frame than needed, to show that no waiter is resumed a second time.
    Step();
    EXPECT_EQ(events, (Events{"empty handle@0", "worker done@2", "after end@2", "after stop@2"}));
}

TEST_F(RoutineTest, RoutinesStopWithDestructionAndDeactivationButNotWithDisabling) {
    Handle<SceneObject> parent = scene().CreateObject("parent");
    struct Case {
        std::string name;
        Handle<Host> owner;
        // The initialiser runs for each element of cases(4), so each case has its own flag.
        // Filling the vector with copies of one Case would make them share it.
        Flag frameDestroyed = MakeFlag();
    };
    std::vector<Case> cases(4);
    const char* names[] = {"destroyed", "deactivated", "parent off", "disabled"};
    for (int i = 0; i < 4; ++i) {
        cases[i].name = names[i];
        // Only the third case gets the parent, so switching the parent off reaches that routine
        // alone, through the hierarchy.
        cases[i].owner =
            scene().CreateObject(names[i], i == 2 ? parent : Handle<SceneObject>())->AddComponent<Host>();
        cases[i].owner->StartRoutine(Ticker(names[i], cases[i].frameDestroyed));
    }
    Step();
    // Drops the notes of frames 0 and 1, leaving just what runs after the four changes below.
    events.clear();
    scene().Destroy(cases[0].owner);
    cases[1].owner->sceneObject().SetActive(false);
    parent->SetActive(false);
    cases[3].owner->SetEnabled(false);
    // Checked before the next Step(): the frames must go during the calls themselves, not at some
    // later phase.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(*cases[i].frameDestroyed) << cases[i].name << ": destroyed at once";
    EXPECT_FALSE(*cases[3].frameDestroyed);
    Step();
    EXPECT_EQ(events, (Events{"disabled@2"}));
    // Reactivation does not bring a stopped routine back.
    cases[1].owner->sceneObject().SetActive(true);
    Step();
    EXPECT_EQ(events, (Events{"disabled@2", "disabled@3"}));
}

TEST_F(RoutineTest, DestroyedInAnUpdateTheRoutineGetsNoStepThatFrame) {
    Flag destroyed = MakeFlag();
    auto victim = scene().CreateObject("victim")->AddComponent<Host>();
    auto killer = scene().CreateObject("killer")->AddComponent<Updater>();
    victim->StartRoutine(Ticker("victim", destroyed));
    Step();
    // Taken while the victim lives, since going through its handle afterwards would throw. The
    // update runs in frames 2 and 3, so its second call passes the handle of an object already
    // destroyed.
    Handle<SceneObject> target = victim->sceneObject().GetHandle();
    killer->onUpdate = [&] { scene().Destroy(target); };
    // Updates come before routines. The victim is destroyed in the update of frame 2, so its step
    // due later in that frame must not happen.
    Step();
    Step();
    EXPECT_EQ(events, (Events{"victim@0", "victim@1"}));
    EXPECT_TRUE(*destroyed);
}

TEST_F(RoutineTest, RoutineThatDestroysItsOwnObjectEndsAtItsNextWait) {
    Flag destroyed = MakeFlag();
    auto self = [&](Flag destroyed) -> Routine {
        FrameSentinel sentinel(destroyed);
        // A coroutine frame cannot be destroyed while its body is executing, so the body carries
        // on to the next co_await and is ended there. All this happens inside StartRoutine, and
        // the handle is false on return.
        scene().Destroy(host->sceneObject().GetHandle());
        Note("still runs to its wait");
        co_await NextFrame();
        Note("never");
    };
    RoutineHandle h = host->StartRoutine(self(destroyed));
    EXPECT_FALSE(h);
    EXPECT_TRUE(*destroyed);
    Step();
    EXPECT_EQ(events, (Events{"still runs to its wait@0"}));
}

TEST_F(RoutineTest, StartOnAnInactiveObjectLogsAndRunsNothing) {
    bool ran = false;
    auto body = [](bool& ran) -> Routine {
        ran = true;
        co_return;
    };
    Handle<SceneObject> object = scene().CreateObject("sleeper");
    auto sleeper = object->AddComponent<Host>();
    object->SetActive(false);
    Log::Quiet quiet;
    Log::Capture log;
    RoutineHandle h = sleeper->StartRoutine(body(ran));
    EXPECT_FALSE(h);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(log.Contains("Routine couldn't be started because the object \"sleeper\" is inactive"));
}

TEST_F(RoutineTest, ExceptionEndsOnlyThatRoutineAndItsWaitersGoOn) {
    auto failing = []() -> Routine {
        // Waits once, so that the exception arises in a scene step and not inside StartRoutine.
        co_await NextFrame();
        throw std::runtime_error("routine broke");
    };
    auto waiter = [&](RoutineHandle target) -> Routine {
        co_await target;
        Note("waiter");
    };
    Log::Quiet quiet;
    Log::Capture log;
    RoutineHandle bad = host->StartRoutine(failing());
    host->StartRoutine(waiter(bad));
    host->StartRoutine(Ticker("tick", MakeFlag()));
    Step();
    Step();
    EXPECT_TRUE(log.Contains("routine broke"));
    EXPECT_TRUE(log.Contains("\"host\""));
    EXPECT_FALSE(bad);
    // In frame 1 the failure ends one routine, its waiter resumes within the same frame, and the
    // ticker started after both still gets its step.
    EXPECT_EQ(events, (Events{"tick@0", "waiter@1", "tick@1", "tick@2"}));
}

TEST_F(RoutineTest, FailingPredicateIsRaisedInsideTheRoutine) {
    std::string caught;
    auto waiter = [&]() -> Routine {
        bool armed = false;
        try {
            // The first check, made at the wait, returns false and arms the predicate. The second
            // comes in the next frame's routine phase, outside the body, so the exception must be
            // carried back to this co_await for the catch to see it.
            co_await WaitUntil([&] {
                if (armed)
                    throw std::runtime_error("predicate broke");
                armed = true;
                return false;
            });
        } catch (const std::exception& e) {
            caught = e.what();
        }
    };
    RoutineHandle h = host->StartRoutine(waiter());
    Step();
    EXPECT_EQ(caught, "predicate broke");
    EXPECT_FALSE(h);
}

TEST_F(RoutineTest, StopAllRoutinesStopsOnlyThatComponentsRoutines) {
    Flag a = MakeFlag(), b = MakeFlag(), c = MakeFlag();
    auto other = scene().CreateObject("other")->AddComponent<Host>();
    host->StartRoutine(Ticker("a", a));
    host->StartRoutine(Ticker("b", b));
    other->StartRoutine(Ticker("c", c));
    // Shares the flag of "c", so that flag stays false only if neither of the other component's
    // routines is destroyed.
    RoutineHandle foreign = other->StartRoutine(Ticker("d", c));
    host->StopRoutine(foreign);
    EXPECT_TRUE(foreign) << "a component stops only its own routines";
    host->StopAllRoutines();
    EXPECT_TRUE(*a && *b);
    EXPECT_FALSE(*c);
}

// What the window loop sleeps until: the frame's own time for a routine that steps every frame, else the
// nearest timed wait (one waiting for another routine counts by that routine's wait); nothing once they end.
TEST_F(RoutineTest, NextRoutineStepIsTheNearestWait) {
    Step();
    // The clock is not advanced after this, so the expected times below can be written relative to
    // it.
    const double frameStart = clock().Now();
    EXPECT_FALSE(scene().NextRoutineStep().has_value());

    auto seconds = [](double s) -> Routine { co_await WaitForSeconds(s); };
    RoutineHandle far = host->StartRoutine(seconds(5.0));
    // Takes the inner routine by value, so the outer coroutine frame owns it while it waits.
    auto outer = [](Routine inner) -> Routine { co_await std::move(inner); };
    RoutineHandle nested = host->StartRoutine(outer(seconds(2.0)));
    ASSERT_TRUE(scene().NextRoutineStep().has_value());
    // Of the waits of 5 and 2 seconds the nearer wins, although it belongs to a routine nested in
    // another.
    EXPECT_NEAR(*scene().NextRoutineStep(), frameStart + 2.0, 1e-9);

    bool ready = false;
    auto until = [](bool& ready) -> Routine { co_await WaitUntil([&ready] { return ready; }); };
    auto endOfFrame = []() -> Routine { co_await EndOfFrame(); };
    // The braced list starts both routines before the loop body runs. The first pass therefore has
    // both waiting; once it stops the predicate routine, the second sees the end-of-frame one with
    // the timed waits.
    for (RoutineHandle polling : {host->StartRoutine(until(ready)), host->StartRoutine(endOfFrame())}) {
        ASSERT_TRUE(polling);
        ASSERT_TRUE(scene().NextRoutineStep().has_value());
        EXPECT_DOUBLE_EQ(*scene().NextRoutineStep(), frameStart) << "a routine that steps every frame";
        host->StopRoutine(polling);
    }

    host->StopRoutine(nested);
    // With the nested wait gone, the 5 second one becomes the nearest.
    EXPECT_NEAR(*scene().NextRoutineStep(), frameStart + 5.0, 1e-9);
    host->StopRoutine(far);
    EXPECT_FALSE(scene().NextRoutineStep().has_value());
}

}  // namespace
}  // namespace Engine
