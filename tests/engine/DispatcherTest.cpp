#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/async/Dispatcher.h"

namespace Engine {
namespace {

class DispatcherTest : public ::testing::Test {
protected:
    void SetUp() override { Dispatcher::BindMainThread(); }
    void TearDown() override { Dispatcher::ClearMain(); }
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

}  // namespace
}  // namespace Engine
