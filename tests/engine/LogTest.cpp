/*
 * Nests two log captures and writes from two threads, to show that the worker's line reaches both
 * the inner and the outer one.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/Log.h"

TEST(LogTest, CaptureSeesLinesWrittenDuringItsLifeFromAnyThread) {
    Engine::Log::Write("before");
    Engine::Log::Quiet quiet;
    Engine::Log::Capture outer;
    Engine::Log::Write("one");
    {
        Engine::Log::Capture inner;
        // Joined before the check, so the line has been written by then.
        std::thread([] { Engine::Log::Write("from worker"); }).join();
        EXPECT_EQ(inner.Lines(), std::vector<std::string>{"from worker"});
    }
    EXPECT_EQ(outer.Lines(), (std::vector<std::string>{"one", "from worker"}));
    EXPECT_TRUE(outer.Contains("worker"));
    EXPECT_FALSE(outer.Contains("before"));
}
