#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/async/Dispatcher.h"

namespace Engine {
namespace {

class DispatcherTest : public ::testing::Test {
protected:
    void SetUp() override { Dispatcher::BindMainThread(); }
    void TearDown() override {
        Dispatcher::SetWaker({});
        Dispatcher::ClearMain();
    }
};

// The main thread sleeps until a worker posts, instead of polling; with nothing queued the wait runs out.
TEST_F(DispatcherTest, WaitForWorkWakesWhenAWorkerPostsAndOnlyThen) {
    EXPECT_FALSE(Dispatcher::WaitForWork(std::chrono::milliseconds(0)));

    int ran = 0;
    std::thread worker([&] { Dispatcher::PostToMain([&] { ++ran; }); });
    // Far longer than any post takes: a missed wake-up shows as a false here.
    EXPECT_TRUE(Dispatcher::WaitForWork(std::chrono::seconds(60)));
    worker.join();
    EXPECT_EQ(Dispatcher::DrainMain(), 1u);
    EXPECT_EQ(ran, 1);

    // Work already queued is found at once, and a drained queue is empty again.
    Dispatcher::PostToMain([&] { ++ran; });
    Dispatcher::PostToMain([&] { ++ran; });
    EXPECT_TRUE(Dispatcher::WaitForWork(std::chrono::milliseconds(0)));
    EXPECT_EQ(Dispatcher::DrainMain(), 2u);
    EXPECT_FALSE(Dispatcher::WaitForWork(std::chrono::milliseconds(0)));
}

// Quiet work (progress reports) never ends a wait by itself, yet runs at the next drain in its place among
// the rest.
TEST_F(DispatcherTest, QuietWorkWaitsForTheNextDrainInOrder) {
    std::vector<int> ran;
    std::thread worker([&] {
        Dispatcher::PostToMainQuietly([&] { ran.push_back(1); });
        Dispatcher::PostToMainQuietly([&] { ran.push_back(2); });
    });
    worker.join();
    EXPECT_FALSE(Dispatcher::WaitForWork(std::chrono::milliseconds(0)));

    std::thread poster([&] {
        Dispatcher::PostToMain([&] { ran.push_back(3); });
        Dispatcher::PostToMainQuietly([&] { ran.push_back(4); });
    });
    EXPECT_TRUE(Dispatcher::WaitForWork(std::chrono::seconds(60)));
    poster.join();
    EXPECT_EQ(Dispatcher::DrainMain(), 4u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(Dispatcher::WaitForWork(std::chrono::milliseconds(0)));

    // A drain that ran quiet work alone leaves nothing that wakes the next wait.
    Dispatcher::PostToMainQuietly([&] { ran.push_back(5); });
    EXPECT_EQ(Dispatcher::DrainMain(), 1u);
    Dispatcher::PostToMain([&] { ran.push_back(6); });
    EXPECT_EQ(Dispatcher::DrainMain(), 1u);
    EXPECT_FALSE(Dispatcher::WaitForWork(std::chrono::milliseconds(0)));
    EXPECT_EQ(ran.back(), 6);
}

// A loop that sleeps on the window's events is woken once per drain by whatever is posted, quiet work
// included (else a progress report would wait for the next input), and HasWork sees quiet work too.
TEST_F(DispatcherTest, TheWakerRunsOncePerDrainForAnyPost) {
    std::atomic<int> wakes{0};
    Dispatcher::SetWaker([&] { ++wakes; });
    EXPECT_FALSE(Dispatcher::HasWork());

    std::thread worker([] {
        for (int i = 0; i < 100; ++i)
            Dispatcher::PostToMainQuietly([] {});
        Dispatcher::PostToMain([] {});
    });
    worker.join();
    EXPECT_EQ(wakes.load(), 1);
    EXPECT_TRUE(Dispatcher::HasWork());
    EXPECT_EQ(Dispatcher::DrainMain(), 101u);
    EXPECT_FALSE(Dispatcher::HasWork());

    Dispatcher::PostToMain([] {});
    EXPECT_EQ(wakes.load(), 2) << "a new drain, a new wake-up";
    Dispatcher::ClearMain();
    Dispatcher::PostToMainQuietly([] {});
    EXPECT_EQ(wakes.load(), 3) << "dropped work leaves no wake-up owed";

    Dispatcher::SetWaker({});
    Dispatcher::DrainMain();
    Dispatcher::PostToMain([] {});
    EXPECT_EQ(wakes.load(), 3) << "a removed waker is not called";
}

}  // namespace
}  // namespace Engine
