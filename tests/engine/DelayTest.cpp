/*
 * Checks when a delay completes, on which thread its awaiter resumes and how cancellation ends it.
 * The fixture makes the test's thread the main one and installs a clock that moves just when told,
 * so due times are exact. Completion still has to be pumped: a test advances the clock and then
 * runs the helper until the task is done.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>

#include "engine/async/Delay.h"
#include "engine/async/Dispatcher.h"
#include "engine/core/Clock.h"
#include "tests/support/AsyncTesting.h"

using namespace Engine;

namespace {

class DelayTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dispatcher::BindMainThread();
        Clock::Install(clock_);
    }
    // Undoes both global settings, so that later tests do not see this clock or this main thread.
    // Installing null brings back the steady clock.
    void TearDown() override {
        Dispatcher::ClearMain();
        Clock::Install(nullptr);
    }
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>(100.0);
};

struct Resumed {
    double at = 0;
    std::thread::id on;
};

// Writes through the pointer after the wait, so the target must outlive the task.
Task<void> WaitThenRecord(double seconds, Resumed* resumed) {
    co_await Delay(seconds);
    resumed->at = Clock::Current().Now();
    resumed->on = std::this_thread::get_id();
}

// The token is taken by value, so the coroutine's own copy lasts across the suspension. A
// cancelled wait becomes the exception's text, which lets a test compare plain strings.
Task<std::string> WaitOrCancel(double seconds, CancellationToken token) {
    try {
        co_await Delay(seconds, token);
    } catch (const OperationCanceledException& e) {
        co_return e.what();
    }
    co_return "elapsed";
}

TEST_F(DelayTest, CompletesOnlyWhenTheClockPassesIt) {
    // The longer delay is made first, so completion is shown to follow the due time and not the
    // order of creation.
    Task<void> longer = Delay(1.0);
    Task<void> shorter = Delay(0.5);
    EXPECT_FALSE(shorter.IsCompleted());

    clock_->Advance(0.5);
    ASSERT_TRUE(Testing::RunUntilComplete(shorter)) << "a delay that has fallen due did not complete";
    // The timer saw the clock at 100.5 when it completed the shorter delay; the longer one is not due.
    EXPECT_FALSE(longer.IsCompleted());

    clock_->Advance(0.5);
    ASSERT_TRUE(Testing::RunUntilComplete(longer));
    EXPECT_FALSE(longer.IsFaulted());
    EXPECT_FALSE(shorter.IsFaulted());
}

TEST_F(DelayTest, AwaiterOnTheMainThreadResumesThereOnceTheTimeHasPassed) {
    Resumed resumed;
    Task<void> task = WaitThenRecord(2.0, &resumed);
    int frames = 0;
    // Each turn moves the clock by 0.25, so a delay of 2.0 needs at least 8 turns. The checks use
    // "at least" because further turns may pass between falling due and resuming.
    ASSERT_TRUE(Testing::RunUntilComplete(task, [&] {
        ++frames;
        clock_->Advance(0.25);
        Testing::DrainAndYield();
    }));
    EXPECT_GE(resumed.at, 102.0);
    EXPECT_GE(frames, 8);
    EXPECT_EQ(resumed.on, std::this_thread::get_id());
}

TEST_F(DelayTest, NothingToWaitForCompletesAtOnce) {
    // NaN is in the list because it compares false with everything and could slip past a plain
    // "not positive" test.
    for (double seconds : {0.0, -1.0, std::nan("")}) {
        Task<void> task = Delay(seconds);
        EXPECT_TRUE(task.IsCompleted()) << seconds;
        EXPECT_FALSE(task.IsFaulted()) << seconds;
    }
}

TEST_F(DelayTest, CancellationFailsIt) {
    CancellationTokenSource source;
    Task<std::string> waiting = WaitOrCancel(10.0, source.Token());
    // An infinite delay never falls due, so cancellation is the one thing that can end it.
    Task<void> direct = Delay(std::numeric_limits<double>::infinity(), source.Token());
    std::thread([&] { source.Cancel(); }).join();

    EXPECT_TRUE(direct.IsFaulted()) << "the cancel fails the delay at once, on the cancelling thread";
    EXPECT_THROW(direct.Result(), OperationCanceledException);
    // Unlike the direct task, this one has to resume its coroutine first, so it needs the pump.
    ASSERT_TRUE(Testing::RunUntilComplete(waiting));
    EXPECT_EQ(waiting.Result(), "The operation was canceled.");

    // An already cancelled token fails at once, even for no time at all.
    for (double seconds : {0.0, 5.0}) {
        Task<void> late = Delay(seconds, source.Token());
        EXPECT_TRUE(late.IsFaulted());
        EXPECT_THROW(late.Result(), OperationCanceledException);
    }
}

TEST_F(DelayTest, CancelAfterTheDelayEndedChangesNothing) {
    CancellationTokenSource source;
    Task<void> task = Delay(1.0, source.Token());
    clock_->Advance(1.0);
    ASSERT_TRUE(Testing::RunUntilComplete(task));
    // The first outcome stands: the task has already completed, so a late cancel must not turn it
    // into a failure.
    source.Cancel();
    EXPECT_FALSE(task.IsFaulted());
}

TEST_F(DelayTest, RunsOnTheSteadyClockToo) {
    // Replaces the manual clock, so real time has to pass: about 20 milliseconds, with no call to
    // advance it.
    Clock::Install(nullptr);
    Task<void> task = Delay(0.02);
    task.Wait();
    EXPECT_FALSE(task.IsFaulted());
}

}  // namespace
