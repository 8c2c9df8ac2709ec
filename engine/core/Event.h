// Event: the engine's typed event, a list of listeners that a raise calls in the order they were added.
//
// `Event<>` carries no argument, `Event<bool>` one. A raise calls the listeners of a snapshot taken when it
// starts, so a listener may add or remove listeners (itself included) while it runs: a listener added during
// a raise is first called by the next raise, and a listener removed during a raise that has not yet been
// called in it is not called (its owner may already be gone). A listener that throws ends the raise; the
// exception reaches the raiser, as from a direct call. Raises nest: a listener may raise this or another
// event.
//
// Main thread only (asserted in debug builds). Not copyable: listeners belong to the one event they were
// added to.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/async/Dispatcher.h"
#include "engine/core/StaticState.h"

namespace Engine {

// Names one added listener, to remove it with. Unique within the process; a default token names none.
struct ListenerToken {
    std::uint64_t id = 0;
    bool operator==(const ListenerToken&) const = default;
};

namespace Detail {
// The next listener token (never 0).
ListenerToken NextListenerToken();
}  // namespace Detail

template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event() {
        // A raise still running (the owner was destroyed by a listener) calls no further listener.
        for (auto& entry : entries_)
            entry->removed = true;
    }

    // Adds `listener` at the end of the list. An empty function is ignored and gets a token that names
    // nothing.
    ListenerToken AddListener(Listener listener) {
        assert(Dispatcher::IsMainThread());
        if (!listener) {
            return {};
        }
        auto entry = std::make_shared<Entry>();
        entry->token = Detail::NextListenerToken();
        entry->listener = std::move(listener);
        entries_.push_back(entry);
        return entry->token;
    }

    // Removes the listener `token` names; an unknown or already removed token changes nothing.
    void RemoveListener(ListenerToken token) {
        assert(Dispatcher::IsMainThread());
        auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const std::shared_ptr<Entry>& e) { return e->token == token; });
        if (it == entries_.end()) {
            return;
        }
        (*it)->removed = true;
        entries_.erase(it);
    }

    void RemoveAllListeners() {
        assert(Dispatcher::IsMainThread());
        for (auto& entry : entries_)
            entry->removed = true;
        entries_.clear();
    }

    std::size_t ListenerCount() const {
        assert(Dispatcher::IsMainThread());
        return entries_.size();
    }

    // Calls every listener present when the raise starts and still present when its turn comes.
    void Invoke(const Args&... args) {
        assert(Dispatcher::IsMainThread());
        if (entries_.empty()) {
            return;
        }
        // The snapshot shares the entries, so a listener that removes itself stays alive until it returns.
        const std::vector<std::shared_ptr<Entry>> snapshot = entries_;
        for (const auto& entry : snapshot) {
            if (!entry->removed) {
                entry->listener(args...);
            }
        }
    }

private:
    struct Entry {
        ListenerToken token;
        Listener listener;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
};

// Registers the test reset of a process-wide event: it removes every listener (some owners never
// unsubscribe). Call once, when the event is made; returns the event for use in an initialiser.
template <class E>
E& RegisterStatic(E& event) {
    StaticState::Register([&event] { event.RemoveAllListeners(); });
    return event;
}

}  // namespace Engine
