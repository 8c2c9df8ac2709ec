/*
 * Checks on which thread, in what order and to which handlers Progress delivers values. A Progress
 * made on the bound main thread queues reports until Dispatcher::DrainMain runs, while one made
 * elsewhere calls its handler straight from the reporting thread. Worker threads are joined before
 * results are read, so the plain vectors need no lock.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "engine/async/Dispatcher.h"
#include "engine/async/Progress.h"

using namespace Engine;

namespace {

class ProgressTest : public ::testing::Test {
protected:
    // Must come before a test makes its Progress, because the constructing thread decides how
    // reports are delivered.
    void SetUp() override { Dispatcher::BindMainThread(); }
    void TearDown() override { Dispatcher::ClearMain(); }
};

// What the download code sees: only the interface.
void ReportFromWorker(IProgress<float>& progress, const std::vector<float>& values) {
    // Joining before the return keeps the captured references valid and guarantees that the
    // reports have been made.
    std::thread([&] {
        for (float v : values)
            progress.Report(v);
    }).join();
}

TEST_F(ProgressTest, ReportsArriveInOrderOnTheMainThreadWhenItDrains) {
    std::vector<float> received;
    std::vector<std::thread::id> threads;
    Progress<float> progress([&](const float& v) {
        received.push_back(v);
        threads.push_back(std::this_thread::get_id());
    });
    // The repeated 100 checks that equal neighbouring values are not merged.
    const std::vector<float> sent{0.0f, 12.5f, 42.5f, 99.9f, 100.0f, 100.0f};
    ReportFromWorker(progress, sent);
    EXPECT_TRUE(received.empty()) << "delivered before the main thread drained its queue";

    Dispatcher::DrainMain();
    EXPECT_EQ(received, sent);
    for (auto id : threads)
        EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(ProgressTest, MadeOffTheMainThreadDeliversOnTheReportingThread) {
    std::vector<int> received;
    std::thread::id deliveredOn, reporter;
    std::unique_ptr<Progress<int>> progress;
    std::thread([&] {
        progress = std::make_unique<Progress<int>>([&](const int& v) {
            received.push_back(v);
            deliveredOn = std::this_thread::get_id();
        });
    }).join();
    std::thread([&] {
        reporter = std::this_thread::get_id();
        progress->Report(1);
        progress->Report(2);
    }).join();
    EXPECT_EQ(received, (std::vector<int>{1, 2}));
    EXPECT_EQ(deliveredOn, reporter);
    // Zero means that nothing had been queued for the main thread.
    EXPECT_EQ(Dispatcher::DrainMain(), 0u);
}

TEST_F(ProgressTest, RemovedHandlerGetsNoQueuedReports) {
    std::vector<float> kept, removed;
    auto progress = std::make_unique<Progress<float>>();
    progress->AddHandler([&](const float& v) { kept.push_back(v); });
    const int id = progress->AddHandler([&](const float& v) { removed.push_back(v); });
    ReportFromWorker(*progress, {1.0f, 2.0f});
    // Removal falls between reporting and draining, so the handler list has to be consulted at
    // delivery, not when the report is made.
    progress->RemoveHandler(id);
    ReportFromWorker(*progress, {3.0f});
    progress.reset();  // queued reports outlive the reporter

    Dispatcher::DrainMain();
    EXPECT_EQ(kept, (std::vector<float>{1.0f, 2.0f, 3.0f}));
    EXPECT_TRUE(removed.empty());
}

}  // namespace
