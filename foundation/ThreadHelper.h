// ThreadHelper: renews the cancellation source that a scan row keeps for its downloads.
//
// Main thread only (the holder is the row's).
#pragma once

#include "engine/async/Cancellation.h"

namespace Tavrisk::Tools {

class ThreadHelper {
public:
    // Disposes the source `targetSource` holds, stores a new one in it and returns the new source's token.
    // Tokens handed out before keep the old state: cancelling through the holder afterwards cancels only the
    // new token.
    static Engine::CancellationToken RefreshCancellationToken(Engine::CancellationTokenSource& targetSource);
};

}  // namespace Tavrisk::Tools
