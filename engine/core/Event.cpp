#include "engine/core/Event.h"

#include <atomic>

namespace Engine::Detail {

ListenerToken NextListenerToken() {
    // Process-wide, so a token given to the wrong event names nothing there.
    static std::atomic<std::uint64_t> next{1};
    return ListenerToken{next.fetch_add(1, std::memory_order_relaxed)};
}

}  // namespace Engine::Detail
