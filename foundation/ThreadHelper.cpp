/*
 * Replaces a cancellation source in place, so the caller's holder and the returned token match.
 */
#include "foundation/ThreadHelper.h"

namespace Tavrisk::Tools {

Engine::CancellationToken ThreadHelper::RefreshCancellationToken(
    Engine::CancellationTokenSource& targetSource) {
    targetSource.Dispose();
    targetSource = Engine::CancellationTokenSource();
    return targetSource.Token();
}

}  // namespace Tavrisk::Tools
