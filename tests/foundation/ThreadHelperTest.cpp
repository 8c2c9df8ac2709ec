/*
 * Checks that refreshing a holder disposes its old source without cancelling it and leaves a new
 * source in the holder, so that tokens given out earlier never see later cancellations.
 */
#include <gtest/gtest.h>

#include "foundation/ThreadHelper.h"

namespace Tavrisk::Tools {
namespace {

TEST(ThreadHelperTest, CancellingThroughTheHolderReachesOnlyTheNewToken) {
    Engine::CancellationTokenSource holder;
    const Engine::CancellationTokenSource old = holder;  // shares the old state
    const Engine::CancellationToken before = holder.Token();
    bool oldCallbackRan = false;
    Engine::CancellationRegistration registration = before.Register([&] { oldCallbackRan = true; });

    const Engine::CancellationToken after = ThreadHelper::RefreshCancellationToken(holder);
    // The copy sees the disposal through the shared state, while the holder now has a state of its
    // own.
    EXPECT_TRUE(old.IsDisposed());
    EXPECT_FALSE(holder.IsDisposed());
    EXPECT_FALSE(after.IsCancellationRequested());

    holder.Cancel();
    EXPECT_TRUE(after.IsCancellationRequested());
    EXPECT_FALSE(before.IsCancellationRequested());
    EXPECT_FALSE(oldCallbackRan);

    // Renewing a cancelled holder gives a fresh, uncancelled token.
    const Engine::CancellationToken again = ThreadHelper::RefreshCancellationToken(holder);
    EXPECT_FALSE(again.IsCancellationRequested());
    // The token of the cancelled source stays cancelled; renewing does not revive it.
    EXPECT_TRUE(after.IsCancellationRequested());
}

}  // namespace
}  // namespace Tavrisk::Tools
