// The window loop's choice between drawing and sleeping, on a stepped clock: what is due after a frame,
// read from a real scene, dispatcher and frame requests as the loop reads them.
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "engine/async/Dispatcher.h"
#include "engine/async/Progress.h"
#include "engine/core/Application.h"
#include "engine/core/Component.h"
#include "engine/core/FrameSchedule.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "tests/support/SceneFixture.h"

namespace Engine {
namespace {

constexpr double kPeriod = 1.0 / 60;

class Host : public Component {};

class FrameScheduleTest : public Testing::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        host = scene().CreateObject("host")->AddComponent<Host>();
        scene().Begin();
    }
    // Runs one frame after `dt` and asks the schedule what comes next.
    std::optional<double> Frame(double dt, bool changed = false) {
        clock().Advance(dt);
        const double start = clock().Now();
        scene().RunFrame();
        return schedule.AfterFrame(start, FrameSchedule::Observe(scene(), changed));
    }

    Handle<Host> host;
    FrameSchedule schedule{kPeriod};
};

TEST_F(FrameScheduleTest, EachSignalOnItsOwn) {
    struct Case {
        const char* what;
        FrameSchedule::Signals signals;
        std::optional<double> due;
    };
    const double start = 10.0;
    const auto signals = [](bool changed, bool requested, bool queued, std::optional<double> step) {
        FrameSchedule::Signals s;
        s.changed = changed;
        s.frameRequested = requested;
        s.workQueued = queued;
        s.routineStep = step;
        return s;
    };
    const Case cases[] = {
        {"nothing", signals(false, false, false, {}), std::nullopt},
        {"window events", signals(true, false, false, {}), start + kPeriod},
        {"an animation", signals(false, true, false, {}), start + kPeriod},
        {"queued work", signals(false, false, true, {}), start + kPeriod},
        {"a routine each frame", signals(false, false, false, start), start + kPeriod},
        {"a timed routine", signals(false, false, false, start + 2.5), start + 2.5},
        {"a timed routine and input", signals(true, false, false, start + 2.5), start + kPeriod},
        {"a timed routine due within the frame", signals(false, false, false, start + kPeriod / 2),
         start + kPeriod},
    };
    for (const Case& c : cases) {
        FrameSchedule s(kPeriod);
        const std::optional<double> due = s.AfterFrame(start, c.signals);
        ASSERT_EQ(due.has_value(), c.due.has_value()) << c.what;
        if (due) {
            EXPECT_DOUBLE_EQ(*due, *c.due) << c.what;
        }
    }
}

TEST_F(FrameScheduleTest, AWokenLoopDrawsAtOnceButNotTwiceInAPeriod) {
    EXPECT_DOUBLE_EQ(schedule.Woken(3.0), 3.0) << "before any frame";
    schedule.AfterFrame(5.0, {});
    EXPECT_DOUBLE_EQ(schedule.Woken(5.001), 5.0 + kPeriod);
    EXPECT_DOUBLE_EQ(schedule.Woken(7.0), 7.0);
}

// An idle scene sleeps; input gets one frame more for what it set off, then the loop sleeps again.
TEST_F(FrameScheduleTest, AnIdleSceneSleepsAndInputSettlesInOneFrame) {
    Frame(kPeriod);
    EXPECT_FALSE(Frame(kPeriod).has_value());
    EXPECT_TRUE(Frame(kPeriod, true).has_value());
    EXPECT_FALSE(Frame(kPeriod).has_value());
}

// A routine's timed wait wakes the loop at its end and not before; a routine stepping every frame keeps the
// frames coming until it ends.
TEST_F(FrameScheduleTest, RoutinesAskForTheFramesTheyWaitFor) {
    bool stepped = false;
    auto timed = [](bool& stepped) -> Routine {
        co_await WaitForSeconds(60.0);
        stepped = true;
    };
    host->StartRoutine(timed(stepped));
    const double begun = clock().Now();
    std::optional<double> due = Frame(kPeriod);
    ASSERT_TRUE(due.has_value());
    EXPECT_NEAR(*due, begun + 60.0, 1e-9);
    // Sleeping until then is enough: the routine steps in that frame.
    due = Frame(*due - clock().Now());
    EXPECT_TRUE(stepped);
    EXPECT_FALSE(due.has_value());

    auto frames = [](int count) -> Routine {
        for (int i = 0; i < count; ++i)
            co_await NextFrame();
    };
    host->StartRoutine(frames(3));
    // The loop draws the three frames the routine steps in, then sleeps.
    int drawn = 1;
    while (Frame(kPeriod).has_value() && drawn < 10)
        ++drawn;
    EXPECT_EQ(drawn, 3);
}

// Quiet work (a progress report from a worker) and a frame request keep the next frame due; each is drawn
// once, so that the bar shows its last value and the loop then sleeps.
TEST_F(FrameScheduleTest, QuietReportsAndAnimationsAreDrawnByTheNextFrame) {
    Frame(kPeriod);
    int shown = -1;
    Progress<int> progress([&shown](int value) { shown = value; });
    std::thread worker([&] { progress.Report(40); });
    worker.join();
    const double start = clock().Now();
    std::optional<double> due = schedule.AfterFrame(start, FrameSchedule::Observe(scene(), false));
    ASSERT_TRUE(due.has_value()) << "a report waits: the loop must not sleep past the next frame";
    EXPECT_DOUBLE_EQ(*due, start + kPeriod);
    Frame(kPeriod);
    EXPECT_EQ(shown, 40);
    EXPECT_FALSE(Frame(kPeriod).has_value());

    Application::RequestFrame();
    EXPECT_TRUE(schedule.AfterFrame(clock().Now(), FrameSchedule::Observe(scene(), false)).has_value());
    EXPECT_FALSE(Frame(kPeriod).has_value()) << "a request counts for one frame";
}

}  // namespace
}  // namespace Engine
