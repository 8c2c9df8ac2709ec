/*
 * Checks that work handed to ThreadPool::Run executes on a worker and that its value, inner task
 * or exception comes out through the returned task. The fixture binds the test's own thread as the
 * main thread before each test and unbinds it afterwards, which lets a coroutine awaiting pool
 * work resume there. Small coroutines supply the awaiting side, and completion sources hold inner
 * tasks open until a test releases them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>

#include "engine/async/Dispatcher.h"
#include "engine/async/TaskCompletionSource.h"
#include "engine/async/ThreadPool.h"
#include "tests/support/AsyncTesting.h"

using namespace Engine;

namespace {

class ThreadPoolTest : public ::testing::Test {
protected:
    void SetUp() override { Dispatcher::BindMainThread(); }
    void TearDown() override { Dispatcher::ClearMain(); }
};

// Filled in by AwaitWork from two threads through a raw pointer, so it must outlive the task and
// be read only once the task has completed.
struct Threads {
    std::thread::id ranOn;
    bool onWorker = false;
    std::thread::id resumedOn;
};

Task<int> AwaitWork(Threads* threads) {
    int value = co_await ThreadPool::Run([threads] {
        threads->ranOn = std::this_thread::get_id();
        threads->onWorker = ThreadPool::IsWorkerThread();
        return 6;
    });
    threads->resumedOn = std::this_thread::get_id();
    co_return value * 7;
}

// The task is taken by value, so the coroutine frame owns its own handle while suspended.
Task<int> Plus(Task<int> source, int n) {
    co_return co_await source + n;
}

// Throws only after the source completes, so the failure arises later than the return of the work
// function that started it.
Task<void> Fail(Task<int> source) {
    co_await source;
    throw std::runtime_error("inner failed");
}

TEST_F(ThreadPoolTest, WorkRunsOnAWorkerAndTheAwaiterResumesOnMain) {
    Threads threads;
    Task<int> task = AwaitWork(&threads);
    ASSERT_TRUE(Testing::RunUntilComplete(task));
    EXPECT_EQ(task.Result(), 42);
    EXPECT_NE(threads.ranOn, std::this_thread::get_id());
    EXPECT_TRUE(threads.onWorker);
    EXPECT_FALSE(ThreadPool::IsWorkerThread());
    EXPECT_EQ(threads.resumedOn, std::this_thread::get_id());
}

TEST_F(ThreadPoolTest, WorkThatReturnsATaskIsUnwrapped) {
    TaskCompletionSource<int> gate;
    auto called = std::make_shared<std::atomic<bool>>(false);
    auto task = ThreadPool::Run([source = gate.Task(), called] {
        called->store(true);
        return Plus(source, 1);
    });
    // Run must flatten the result: Task<int>, not Task<Task<int>>.
    static_assert(std::is_same_v<decltype(task), Task<int>>);
    TaskCompletionSource<int> voidGate;
    auto voidTask = ThreadPool::Run([source = voidGate.Task()]() -> Task<void> { return Fail(source); });
    static_assert(std::is_same_v<decltype(voidTask), Task<void>>);

    // The outer tasks follow the inner ones, not the return of the work function.
    ASSERT_TRUE(Testing::RunUntil([&] { return called->load(); }));
    // Both gates are still closed, so neither inner task can have finished, whatever the work
    // functions have done.
    EXPECT_FALSE(task.IsCompleted());
    EXPECT_FALSE(voidTask.IsCompleted());
    gate.SetResult(41);
    voidGate.SetResult(0);
    task.Wait();
    voidTask.Wait();
    EXPECT_EQ(task.Result(), 42);
    try {
        voidTask.Result();
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "inner failed");
    }
}

TEST_F(ThreadPoolTest, ExceptionsGoIntoTheTask) {
    auto value = ThreadPool::Run([]() -> int { throw std::invalid_argument("bad value"); });
    auto nothing = ThreadPool::Run([] { throw std::out_of_range("bad index"); });
    value.Wait();
    nothing.Wait();
    // Result rethrows with the original exception type, for work with a value and without.
    EXPECT_THROW(value.Result(), std::invalid_argument);
    EXPECT_THROW(nothing.Result(), std::out_of_range);
}

TEST_F(ThreadPoolTest, WorkersRunSideBySide) {
    EXPECT_GE(ThreadPool::ThreadCount(), 2u);
    EXPECT_LE(ThreadPool::ThreadCount(), 8u);
    // Two jobs that each wait for the other: they finish only when two workers run at once. The bound is a
    // guard against a hang, not a timing.
    struct Meeting {
        std::mutex mutex;
        std::condition_variable cv;
        int arrived = 0;
    };
    // Shared ownership keeps the mutex and condition alive for whichever job finishes last.
    auto meeting = std::make_shared<Meeting>();
    auto meet = [meeting] {
        std::unique_lock lock(meeting->mutex);
        ++meeting->arrived;
        meeting->cv.notify_all();
        // Waiting releases the mutex, which lets the other job in to raise the count to 2. The
        // predicate is tested first, so the later job returns true at once; a lone job returns
        // false after 20 seconds.
        return meeting->cv.wait_for(lock, std::chrono::seconds(20), [&] { return meeting->arrived == 2; });
    };
    auto first = ThreadPool::Run(meet);
    auto second = ThreadPool::Run(meet);
    first.Wait();
    second.Wait();
    EXPECT_TRUE(first.Result());
    EXPECT_TRUE(second.Result());
}

}  // namespace
