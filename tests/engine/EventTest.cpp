#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/StaticState.h"

namespace {

using Engine::Event;
using Engine::ListenerToken;

// Records which listener ran with which argument, in call order.
struct Calls {
    std::vector<std::string> seen;
    std::function<void(int)> Named(const std::string& name) {
        return [this, name](int v) { seen.push_back(name + std::to_string(v)); };
    }
};

TEST(EventTest, RaiseCallsListenersInOrderWithTheArgument) {
    Event<int> event;
    Calls calls;
    event.AddListener(calls.Named("a"));
    event.AddListener(calls.Named("b"));
    EXPECT_EQ(event.ListenerCount(), 2u);

    event.Invoke(7);
    event.Invoke(8);

    EXPECT_EQ(calls.seen, (std::vector<std::string>{"a7", "b7", "a8", "b8"}));
}

TEST(EventTest, EventWithoutArgumentAndStringArgument) {
    Event<> empty;
    int count = 0;
    empty.AddListener([&] { ++count; });
    empty.Invoke();
    EXPECT_EQ(count, 1);

    Event<std::string> text;
    std::string got;
    text.AddListener([&](std::string s) { got = std::move(s); });
    text.Invoke("masked");
    EXPECT_EQ(got, "masked");
}

TEST(EventTest, ListenerRemovingItselfRunsThisRaiseOnlyAndTheOthersStillRun) {
    Event<int> event;
    Calls calls;
    ListenerToken self;
    event.AddListener(calls.Named("a"));
    self = event.AddListener([&](int v) {
        calls.seen.push_back("self" + std::to_string(v));
        event.RemoveListener(self);
    });
    event.AddListener(calls.Named("c"));

    event.Invoke(1);
    event.Invoke(2);

    EXPECT_EQ(calls.seen, (std::vector<std::string>{"a1", "self1", "c1", "a2", "c2"}));
    EXPECT_EQ(event.ListenerCount(), 2u);
}

TEST(EventTest, ListenerRemovedDuringARaiseBeforeItsTurnIsNotCalled) {
    Event<int> event;
    Calls calls;
    ListenerToken first, last;
    first = event.AddListener(calls.Named("first"));
    event.AddListener([&](int) {
        event.RemoveListener(first);  // already called in this raise: nothing to undo
        event.RemoveListener(last);   // not yet called: skipped from now on
    });
    last = event.AddListener(calls.Named("last"));

    event.Invoke(1);

    EXPECT_EQ(calls.seen, std::vector<std::string>{"first1"});
    EXPECT_EQ(event.ListenerCount(), 1u);
}

TEST(EventTest, ListenerAddedDuringARaiseCountsFromTheNextRaise) {
    Event<int> event;
    Calls calls;
    bool added = false;
    event.AddListener([&](int) {
        if (!added) {
            added = true;
            event.AddListener(calls.Named("late"));
        }
    });

    event.Invoke(1);
    EXPECT_TRUE(calls.seen.empty());
    EXPECT_EQ(event.ListenerCount(), 2u);

    event.Invoke(2);
    EXPECT_EQ(calls.seen, std::vector<std::string>{"late2"});
}

TEST(EventTest, RemovingAListenerThatIsNotThereChangesNothing) {
    Event<int> event;
    Event<int> other;
    Calls calls;
    const ListenerToken kept = event.AddListener(calls.Named("kept"));
    const ListenerToken foreign = other.AddListener(calls.Named("foreign"));
    const ListenerToken gone = event.AddListener(calls.Named("gone"));
    event.RemoveListener(gone);

    for (ListenerToken token : {ListenerToken{}, ListenerToken{987654321}, foreign, gone}) {
        event.RemoveListener(token);
    }
    event.AddListener({});  // an empty function adds nothing

    EXPECT_EQ(event.ListenerCount(), 1u);
    event.Invoke(3);
    other.Invoke(4);
    EXPECT_EQ(calls.seen, (std::vector<std::string>{"kept3", "foreign4"}));
    event.RemoveListener(kept);
    EXPECT_EQ(event.ListenerCount(), 0u);
}

TEST(EventTest, ListenerExceptionReachesTheRaiserAndEndsTheRaise) {
    Event<int> event;
    Calls calls;
    event.AddListener(calls.Named("a"));
    event.AddListener([](int v) {
        if (v == 1)
            throw std::runtime_error("listener failed");
    });
    event.AddListener(calls.Named("c"));

    EXPECT_THROW(event.Invoke(1), std::runtime_error);
    EXPECT_EQ(calls.seen, std::vector<std::string>{"a1"});

    event.Invoke(2);  // the event is still whole
    EXPECT_EQ(calls.seen, (std::vector<std::string>{"a1", "a2", "c2"}));
}

TEST(EventTest, NestedRaiseSeesTheListenersOfItsOwnStart) {
    Event<int> event;
    Calls calls;
    event.AddListener([&](int v) {
        calls.seen.push_back("outer" + std::to_string(v));
        if (v == 1)
            event.Invoke(2);
    });
    event.AddListener(calls.Named("b"));

    event.Invoke(1);

    EXPECT_EQ(calls.seen, (std::vector<std::string>{"outer1", "outer2", "b2", "b1"}));
}

TEST(EventTest, EventDestroyedByItsOwnListenerCallsNoFurtherListener) {
    auto owner = std::make_unique<Event<int>>();
    Calls calls;
    owner->AddListener([&](int) { owner.reset(); });
    owner->AddListener(calls.Named("after"));

    owner->Invoke(1);  // the raise must not touch the destroyed event

    EXPECT_EQ(owner, nullptr);
    EXPECT_TRUE(calls.seen.empty());
}

TEST(EventTest, RemoveAllListenersDuringARaiseStopsTheRest) {
    Event<> event;
    int later = 0;
    event.AddListener([&] { event.RemoveAllListeners(); });
    event.AddListener([&] { ++later; });

    event.Invoke();
    event.Invoke();

    EXPECT_EQ(later, 0);
    EXPECT_EQ(event.ListenerCount(), 0u);
}

TEST(EventTest, RegisteredStaticEventLosesItsListenersOnReset) {
    // A process-wide event, made and registered once like a static class's.
    static Event<int> event;
    static Event<int>& shared = Engine::RegisterStatic(event);
    Calls calls;
    shared.AddListener(calls.Named("a"));

    Engine::StaticState::ResetAll();

    EXPECT_EQ(shared.ListenerCount(), 0u);
    shared.AddListener(calls.Named("b"));
    shared.Invoke(1);
    EXPECT_EQ(calls.seen, std::vector<std::string>{"b1"});
}

}  // namespace
