/*
 * Checks coroutine tasks: which thread an awaiting coroutine resumes on, how a failure reaches
 * whoever reads the task, and what happens when handles, sources or queued continuations are
 * dropped. Small coroutines report their progress through pointers to the tests' locals, and a
 * TaskCompletionSource lets a test choose when, and on which thread, the awaited task ends. A
 * coroutine that awaits on the main thread is only queued on completion and goes on in
 * Dispatcher::DrainMain(), so many tests complete the source, look at the unfinished state and
 * then drain.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/async/Dispatcher.h"
#include "engine/async/Task.h"
#include "engine/async/TaskCompletionSource.h"
#include "engine/core/Log.h"
#include "tests/support/AsyncTesting.h"

using namespace Engine;

namespace {

// Makes the test's own thread the dispatcher's main thread. TearDown drains before it clears, so
// continuations still queued get to run; ClearMain alone would destroy them without resuming.
class TaskTest : public ::testing::Test {
protected:
    void SetUp() override { Dispatcher::BindMainThread(); }
    void TearDown() override {
        Dispatcher::DrainMain();
        Dispatcher::ClearMain();
    }
};

// Counts the lines that contain the text anywhere; a line holding it twice counts once.
std::size_t CountLines(const Log::Capture& capture, const std::string& text) {
    auto lines = capture.Lines();
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != l.npos; }));
}

// The task parameter is copied into the coroutine frame and so outlives the suspension.
// `resumedOn` is a bare pointer: what it points to must live until the coroutine has finished.
Task<int> AddOne(Task<int> source, bool onContext, std::thread::id* resumedOn) {
    int value = onContext ? co_await source : co_await source.ConfigureAwait(false);
    *resumedOn = std::this_thread::get_id();
    co_return value + 1;
}

// `step` is 1 once the body has started and 2 once the await has returned, so a test can see where
// the coroutine stands.
Task<int> StepThrough(Task<int> source, int* step) {
    *step = 1;
    int value = co_await source;
    *step = 2;
    co_return value;
}

// Turns a failure into a plain result that tests can compare. A failure that is not a
// std::runtime_error would pass through and fault this task instead.
Task<std::string> CatchMessage(Task<int> source) {
    try {
        co_await source;
    } catch (const std::runtime_error& e) {
        co_return std::string("caught: ") + e.what();
    }
    co_return "no failure";
}

Task<int> ThrowAtOnce() {
    throw std::runtime_error("thrown before any await");
    // Never reached, but it makes this function a coroutine. Without it the exception would leave
    // the call itself instead of being stored in the task.
    co_return 0;
}

Task<int> ThrowAfter(Task<int> source) {
    co_await source;
    throw std::runtime_error("thrown after resuming");
}

Task<void> SetWhenDone(Task<int> source, bool* done) {
    co_await source;
    *done = true;
}

// Lives in a coroutine's frame and reports when that frame is destroyed.
struct Guard {
    bool* destroyed;
    ~Guard() { *destroyed = true; }
};

// `destroyed` set without `resumed` means that the frame was torn down while it waited at the
// await.
Task<void> HoldGuardAcross(Task<int> source, bool* destroyed, bool* resumed) {
    Guard guard{destroyed};
    co_await source;
    *resumed = true;
}

// Resumes without the main queue, on the awaiting or the completing thread, so the counter has to
// be atomic.
Task<void> CountResume(Task<int> source, std::atomic<int>* resumed) {
    co_await source.ConfigureAwait(false);
    resumed->fetch_add(1);
}

// ---- Where continuations run ----

struct ThreadCase {
    const char* name;
    bool awaitOnMain;   // the awaiting coroutine starts on the main thread (else on a worker)
    bool onContext;     // false: ConfigureAwait(false)
    bool expectOnMain;  // resumes on the main thread when it drains (else inline on the completing thread)
};

// GoogleTest finds this by its name and prints the case's name in failure messages instead of its
// raw bytes.
void PrintTo(const ThreadCase& c, std::ostream* os) {
    *os << c.name;
}

class ContinuationThreadTest : public TaskTest, public ::testing::WithParamInterface<ThreadCase> {};

TEST_P(ContinuationThreadTest, ResumesOnTheAwaitingThreadsDispatcher) {
    const ThreadCase& c = GetParam();
    TaskCompletionSource<int> source;
    std::thread::id resumedOn;
    Task<int> awaiting;
    if (c.awaitOnMain) {
        awaiting = AddOne(source.Task(), c.onContext, &resumedOn);
    } else {
        // Joined at once, so the thread that began the await is gone before the source completes
        // and the coroutine has to resume elsewhere.
        std::thread([&] { awaiting = AddOne(source.Task(), c.onContext, &resumedOn); }).join();
    }
    // The coroutine must really be suspended here, or the thread it resumes on would prove
    // nothing.
    ASSERT_FALSE(awaiting.IsCompleted());

    std::thread::id completer;
    std::thread([&] {
        completer = std::this_thread::get_id();
        // Without a main-thread context the awaiter runs inside this call, so it has finished by
        // the time the thread is joined.
        source.SetResult(41);
    }).join();

    if (c.expectOnMain) {
        EXPECT_FALSE(awaiting.IsCompleted()) << "resumed before the main thread drained its queue";
        // DrainMain returns how many queued continuations it ran.
        EXPECT_EQ(Dispatcher::DrainMain(), 1u);
        EXPECT_EQ(resumedOn, std::this_thread::get_id());
    } else {
        EXPECT_TRUE(awaiting.IsCompleted());
        EXPECT_EQ(resumedOn, completer);
        EXPECT_EQ(Dispatcher::DrainMain(), 0u);
    }
    ASSERT_TRUE(awaiting.IsCompleted());
    EXPECT_EQ(awaiting.Result(), 42);
}

// Only the test's thread is bound to the dispatcher, so for an await begun on a worker both
// settings of onContext give the same result.
INSTANTIATE_TEST_SUITE_P(Cases, ContinuationThreadTest,
                         ::testing::Values(ThreadCase{"MainDefault", true, true, true},
                                           ThreadCase{"MainConfigureAwaitFalse", true, false, false},
                                           ThreadCase{"WorkerDefault", false, true, false},
                                           ThreadCase{"WorkerConfigureAwaitFalse", false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TaskTest, BodyRunsAtOnceUpToItsFirstSuspension) {
    TaskCompletionSource<int> source;
    int step = 0;
    Task<int> task = StepThrough(source.Task(), &step);
    EXPECT_EQ(step, 1);
    EXPECT_FALSE(task.IsCompleted());

    // Completed on the main thread too, the awaiter still waits for the drain rather than resuming inline.
    source.SetResult(7);
    EXPECT_EQ(step, 1);
    Dispatcher::DrainMain();
    EXPECT_EQ(step, 2);
    EXPECT_EQ(task.Result(), 7);
}

TEST_F(TaskTest, AwaitingACompletedTaskContinuesAtOnce) {
    TaskCompletionSource<int> early;
    std::thread([&] { early.SetResult(1); }).join();
    int step = 0;
    // Three ways to be complete before the await: created with a result, completed by another
    // thread, and a coroutine that ran to its end within the call.
    const Task<int> sources[] = {Task<int>::FromResult(1), early.Task(),
                                 StepThrough(Task<int>::FromResult(1), &step)};
    EXPECT_EQ(step, 2);
    for (const Task<int>& source : sources) {
        std::thread::id resumedOn;
        Task<int> task = AddOne(source, true, &resumedOn);
        EXPECT_TRUE(task.IsCompleted());
        EXPECT_EQ(resumedOn, std::this_thread::get_id());
        EXPECT_EQ(task.Result(), 2);
    }
    // Nothing went through the queue, although the awaits ran on the main thread with the default
    // context.
    EXPECT_EQ(Dispatcher::DrainMain(), 0u);
}

TEST_F(TaskTest, SeveralAwaitersOfOneTaskAllResume) {
    TaskCompletionSource<int> source;
    std::thread::id first, second;
    Task<int> a = AddOne(source.Task(), true, &first);
    Task<int> b = AddOne(source.Task(), true, &second);
    std::thread([&] { source.SetResult(9); }).join();
    // Each awaiter has its own entry in the queue.
    EXPECT_EQ(Dispatcher::DrainMain(), 2u);
    EXPECT_EQ(a.Result(), 10);
    EXPECT_EQ(b.Result(), 10);
}

// ---- Failures ----

TEST_F(TaskTest, FailureIsRethrownAtTheAwaitAndByResult) {
    Log::Capture log;
    TaskCompletionSource<int> gate;

    TaskCompletionSource<int> failing;
    Task<int> eager = ThrowAtOnce();  // must not throw out of the call
    // Stays pending until the gate opens, so it fails only after CatchMessage has begun to await
    // it.
    Task<int> late = ThrowAfter(gate.Task());
    struct {
        const char* name;
        Task<int> source;
        const char* message;
    } cases[] = {
        {"completion source", failing.Task(), "caught: set by a worker"},
        {"throw before the first await", eager, "caught: thrown before any await"},
        {"throw after resuming", late, "caught: thrown after resuming"},
    };
    EXPECT_TRUE(eager.IsFaulted());
    std::vector<Task<std::string>> awaiting;
    for (auto& c : cases)
        awaiting.push_back(CatchMessage(c.source));

    std::thread([&] {
        failing.SetException(std::make_exception_ptr(std::runtime_error("set by a worker")));
        gate.SetResult(0);
    }).join();
    // The gate's case takes two hops: `late` has to resume and fail before its CatchMessage can go
    // on. Hence the wait for all of them.
    ASSERT_TRUE(Testing::RunUntil([&] {
        return std::all_of(awaiting.begin(), awaiting.end(), [](const auto& t) { return t.IsCompleted(); });
    }));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(awaiting[i].Result(), cases[i].message);
        EXPECT_TRUE(cases[i].source.IsFaulted());
        // Reading a failure does not use it up: the await has already rethrown it, and Result()
        // throws it again.
        EXPECT_THROW(cases[i].source.Result(), std::runtime_error);
    }
    // An unobserved failure is reported only once no handle is left, so the handles held here are
    // let go before the log is checked.
    awaiting.clear();
    for (auto& c : cases)
        c.source = {};
    eager = late = {};
    EXPECT_EQ(CountLines(log, "Unobserved task failure"), 0u) << "observed failures must not be logged";
}

// A suspended coroutine must not depend on its returned handle: completion still queues it, and
// the drain runs it to the end.
TEST_F(TaskTest, TaskNobodyHoldsRunsToItsEnd) {
    TaskCompletionSource<int> source;
    bool done = false;
    SetWhenDone(source.Task(), &done);  // the handle is dropped at once
    std::thread([&] { source.SetResult(0); }).join();
    Dispatcher::DrainMain();
    EXPECT_TRUE(done);
}

TEST_F(TaskTest, UnobservedFailureIsLoggedOnce) {
    Log::Quiet quiet;
    Log::Capture log;
    TaskCompletionSource<int> gate;
    ThrowAfter(gate.Task());  // nobody keeps or awaits it
    {
        // Faulted from the start and never read. Leaving this scope drops the handle, and that is
        // what brings on the report.
        Task<void> kept =
            Task<void>::FromException(std::make_exception_ptr(std::runtime_error("kept, unread")));
        EXPECT_EQ(CountLines(log, "Unobserved"), 0u) << "logged while a handle still exists";
    }
    std::thread([&] { gate.SetResult(0); }).join();
    Dispatcher::DrainMain();
    EXPECT_EQ(CountLines(log, "Unobserved task failure: thrown after resuming"), 1u);
    EXPECT_EQ(CountLines(log, "Unobserved task failure: kept, unread"), 1u);
    // One line for each failure and nothing else.
    EXPECT_EQ(log.Lines().size(), 2u);
}

// ---- Completion sources ----

TEST_F(TaskTest, CompletionSourceDecidesOnce) {
    TaskCompletionSource<int> source;
    Task<int> task = source.Task();
    // Asking a pending task for its result throws at once instead of blocking; Wait() below is the
    // call that blocks.
    EXPECT_THROW(task.Result(), std::logic_error);
    // Copies of a source stand for the same task. The lambda's copy is const, so SetResult has to
    // be callable on a const source.
    std::thread worker([copy = source] { copy.SetResult(3); });
    task.Wait();
    worker.join();
    EXPECT_EQ(task.Result(), 3);
    // Once decided, the Try calls return false and SetResult throws, while the first result of 3
    // stays.
    EXPECT_FALSE(source.TrySetResult(4));
    EXPECT_FALSE(source.TrySetException(std::make_exception_ptr(std::runtime_error("late"))));
    EXPECT_THROW(source.SetResult(5), std::logic_error);
    EXPECT_EQ(task.Result(), 3);

    TaskCompletionSource<> voidSource;
    EXPECT_TRUE(voidSource.TrySetResult());
    EXPECT_TRUE(voidSource.Task().IsCompleted());
    EXPECT_FALSE(voidSource.Task().IsFaulted());
}

TEST_F(TaskTest, ReleasedCompletionSourceFailsItsTask) {
    Task<int> task;
    {
        TaskCompletionSource<int> source;
        task = source.Task();
        // Neither copy ever sets a result. When both are gone nobody can complete the task, so it
        // fails rather than staying pending for good.
        TaskCompletionSource<int> copy = source;
    }
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_THROW(task.Result(), std::runtime_error);
}

// ---- Dropped work ----

TEST_F(TaskTest, DroppedContinuationDestroysTheWaitingCoroutine) {
    Log::Capture log;
    TaskCompletionSource<int> source;
    bool destroyed = false, resumed = false;
    Task<void> task = HoldGuardAcross(source.Task(), &destroyed, &resumed);
    std::thread([&] { source.SetResult(0); }).join();
    // The worker has only queued the continuation, so the frame and its guard are still alive.
    EXPECT_FALSE(destroyed);

    Dispatcher::ClearMain();
    EXPECT_TRUE(destroyed) << "the frame of a coroutine that will never resume was kept";
    EXPECT_FALSE(resumed);
    ASSERT_TRUE(task.IsCompleted());
    // The dropped coroutine's task ends as a failure, so whoever waits for it is not left hanging.
    // This read also counts as observing it, which is why letting go of the handle logs nothing.
    EXPECT_THROW(task.Result(), std::runtime_error);
    task = {};
    EXPECT_EQ(CountLines(log, "Unobserved"), 0u);
}

// ---- Races ----

TEST_F(TaskTest, CompletionRacingAwaitResumesExactlyOnce) {
    // Repeated because the two threads may meet in a different order each round.
    constexpr int kRounds = 200;
    std::atomic<int> resumed{0};
    for (int i = 0; i < kRounds; ++i) {
        TaskCompletionSource<int> source;
        Task<int> task = source.Task();
        std::thread completer([&] { source.SetResult(i); });
        // The await either finds the task complete and goes on here, or suspends and is resumed by
        // the completing thread. A lost resume would leave the count under 200, a double one would
        // push it over.
        std::thread awaiter([&] { CountResume(task, &resumed); });
        completer.join();
        awaiter.join();
    }
    EXPECT_EQ(resumed.load(), kRounds);
}

}  // namespace
