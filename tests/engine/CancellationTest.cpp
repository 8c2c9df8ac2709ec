/*
 * Checks how a cancellation source, its tokens and callback registrations behave on one thread and
 * across several. Typically a token from the source registers a lambda that records its run in
 * locals captured by reference, then the source is cancelled or disposed and the record is
 * checked. The returned registration is held in a local because destroying it withdraws a callback
 * that has not run. Tests with a second thread join it before reading plain locals it wrote.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/async/Cancellation.h"

using namespace Engine;

namespace {

TEST(CancellationTest, CallbackRegisteredBeforeCancelRunsOnceOnTheCancellingThread) {
    CancellationTokenSource source;
    int runs = 0;
    std::thread::id ranOn;
    auto registration = source.Token().Register([&] {
        ++runs;
        ranOn = std::this_thread::get_id();
    });
    EXPECT_EQ(runs, 0);
    std::thread::id canceller;
    // The join orders the worker's writes before the reads below, so runs, ranOn and canceller
    // need no atomics.
    std::thread([&] {
        canceller = std::this_thread::get_id();
        source.Cancel();
        source.Cancel();
    }).join();
    source.Cancel();
    registration.Dispose();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ranOn, canceller);
    EXPECT_TRUE(source.IsCancellationRequested());
}

TEST(CancellationTest, CallbackRegisteredAfterCancelRunsAtOnceOnTheRegisteringThread) {
    CancellationTokenSource source;
    source.Cancel();
    int runs = 0;
    std::thread::id ranOn;
    auto registration = source.Token().Register([&] {
        ++runs;
        ranOn = std::this_thread::get_id();
    });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    source.Cancel();
    EXPECT_EQ(runs, 1);
}

TEST(CancellationTest, DisposedRegistrationNeverRuns) {
    CancellationTokenSource source;
    int runs = 0;
    // Each callback adds a different power of ten, so the sum names the ones that ran: 100 means
    // only the kept one ran, and once.
    auto disposed = source.Token().Register([&] { runs += 1; });
    {
        auto destroyed = source.Token().Register([&] { runs += 10; });
    }
    auto kept = source.Token().Register([&] { runs += 100; });
    disposed.Dispose();
    disposed.Dispose();
    // The callback must follow the move: if the emptied source object still owned it, or the move
    // dropped it, the sum would not be 100.
    CancellationRegistration moved = std::move(kept);
    source.Cancel();
    EXPECT_EQ(runs, 100);
}

TEST(CancellationTest, CallbackMayDisposeItsOwnRegistration) {
    CancellationTokenSource source;
    // Declared before the callback exists because the lambda captures it by reference and disposes
    // it later, once the assignment below has filled it.
    CancellationRegistration registration;
    int runs = 0;
    registration = source.Token().Register([&] {
        ++runs;
        registration
            .Dispose();  // would deadlock if disposal waited for the running callback on its own thread
    });
    source.Cancel();
    EXPECT_EQ(runs, 1);
}

TEST(CancellationTest, DisposingFromAnotherThreadWaitsForTheRunningCallback) {
    CancellationTokenSource source;
    std::atomic<bool> started{false}, disposing{false}, finished{false};
    auto registration = source.Token().Register([&] {
        started = true;
        while (!disposing)
            std::this_thread::yield();
        // Give a disposal that does not wait every chance to return while this still runs.
        for (int i = 0; i < 1000; ++i)
            std::this_thread::yield();
        finished = true;
    });
    std::thread canceller([&] { source.Cancel(); });
    // Disposal must not begin until the callback is running; otherwise it could withdraw the
    // callback first, and finished would stay false.
    while (!started)
        std::this_thread::yield();
    bool finishedWhenDisposed = false;
    std::thread disposer([&] {
        // Set before Dispose, since the callback spins until it sees this flag while Dispose waits
        // for the callback; the other order would deadlock.
        disposing = true;
        registration.Dispose();
        finishedWhenDisposed = finished;
    });
    disposer.join();
    canceller.join();
    EXPECT_TRUE(finishedWhenDisposed);
}

TEST(CancellationTest, EveryCallbackRunsWhenOneThrows) {
    CancellationTokenSource source;
    std::vector<int> order;
    auto a = source.Token().Register([&] { order.push_back(1); });
    // The throwing callback sits in the middle, so a 3 in the order shows that Cancel went on past
    // the exception before letting it reach the caller.
    auto b = source.Token().Register([&] {
        order.push_back(2);
        throw std::runtime_error("callback failed");
    });
    auto c = source.Token().Register([&] { order.push_back(3); });
    EXPECT_THROW(source.Cancel(), std::runtime_error);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(CancellationTest, ThrowIfCancellationRequested) {
    CancellationTokenSource source;
    CancellationToken token = source.Token();
    EXPECT_NO_THROW(token.ThrowIfCancellationRequested());
    source.Cancel();
    try {
        token.ThrowIfCancellationRequested();
        ADD_FAILURE() << "did not throw";
    } catch (const std::exception& e) {
        EXPECT_NE(dynamic_cast<const OperationCanceledException*>(&e), nullptr);
        EXPECT_STREQ(e.what(), "The operation was canceled.");
    }
}

TEST(CancellationTest, NoneIsNeverCancelled) {
    const CancellationToken tokens[] = {CancellationToken::None(), CancellationToken()};
    for (const auto& token : tokens) {
        EXPECT_FALSE(token.CanBeCanceled());
        EXPECT_FALSE(token.IsCancellationRequested());
        EXPECT_NO_THROW(token.ThrowIfCancellationRequested());
        bool ran = false;
        auto registration = token.Register([&] { ran = true; });
        EXPECT_FALSE(ran);
    }
}

TEST(CancellationTest, RenewedSourceLeavesOldTokensAlone) {
    CancellationTokenSource source;
    int oldRuns = 0;
    CancellationToken oldToken = source.Token();
    auto oldRegistration = oldToken.Register([&] { ++oldRuns; });

    source.Dispose();
    EXPECT_TRUE(source.IsDisposed());
    // The copy shares the disposed state and keeps it after source is assigned a fresh one, so
    // cancelling the copy throws while cancelling source works.
    CancellationTokenSource disposed = source;
    source = CancellationTokenSource();
    CancellationToken newToken = source.Token();
    source.Cancel();

    EXPECT_TRUE(newToken.IsCancellationRequested());
    EXPECT_FALSE(oldToken.IsCancellationRequested());
    EXPECT_EQ(oldRuns, 0);
    EXPECT_THROW(disposed.Cancel(), std::logic_error);
    bool ranOnDisposed = false;
    // Registering on a token whose source was disposed uncancelled neither throws nor runs the
    // callback.
    auto late = oldToken.Register([&] { ranOnDisposed = true; });
    EXPECT_FALSE(ranOnDisposed);
}

TEST(CancellationTest, RegisteringWhileAnotherThreadCancelsRunsEachCallbackOnce) {
    constexpr int kRounds = 100, kCallbacks = 8;
    for (int round = 0; round < kRounds; ++round) {
        CancellationTokenSource source;
        // Atomic because callbacks may run on the canceller or, when registered after the cancel,
        // on this thread, possibly at the same time.
        std::atomic<int> runs{0};
        std::vector<CancellationRegistration> registrations;
        std::thread canceller([&] { source.Cancel(); });
        for (int i = 0; i < kCallbacks; ++i)
            registrations.push_back(source.Token().Register([&] { ++runs; }));
        // Callbacks may still be running on the canceller until it is joined; after that a total
        // below 8 means one was lost, above 8 that one ran twice.
        canceller.join();
        ASSERT_EQ(runs.load(), kCallbacks) << "round " << round;
    }
}

}  // namespace
