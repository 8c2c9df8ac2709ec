/*
 * Checks the typed event classes and the login signals, partly at compile time and partly by
 * raising them. Static assertions fix how the types relate, and RoundTrip sends one value through
 * a fresh event of each type under test. The login signals are reached through static functions,
 * so their listeners outlive a single test. For that reason the tests that subscribe lambdas over
 * local variables end up resetting the static state or removing the listeners. The last part does
 * the same through a scene component, whose start and destroy steps add and remove its listeners.
 */
#include <gtest/gtest.h>

#include <optional>
#include <type_traits>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StaticState.h"
#include "foundation/Events.h"
#include "foundation/LoginEvents.h"
#include "tests/support/SceneFixture.h"

namespace {

using namespace std::chrono_literals;

// The two families carry the same arguments but must stay apart: a holder of one cannot be given the other.
template <class A, class B>
constexpr bool kApart = !std::is_same_v<A, B> && !std::is_convertible_v<A&, B&> &&
                        !std::is_convertible_v<B&, A&> && !std::is_convertible_v<A*, B*>;
// Both types derive from the same Engine::Event<std::int32_t>, as asserted below, but as siblings,
// so neither references nor pointers convert between them. Making one an alias or a base of the
// other would break this.
static_assert(kApart<Tavrisk::IntEvent, Tavrisk::Events::IntEvent>);
static_assert(kApart<Tavrisk::FloatEvent, Tavrisk::Events::FloatEvent>);
static_assert(kApart<Tavrisk::BoolEvent, Tavrisk::Events::BoolEvent>);
static_assert(std::is_base_of_v<Engine::Event<std::int32_t>, Tavrisk::IntEvent>);
static_assert(std::is_base_of_v<Engine::Event<std::int32_t>, Tavrisk::Events::IntEvent>);
static_assert(std::is_base_of_v<Engine::Event<>, Tavrisk::EmptyEvent>);
// The types add no state of their own.
static_assert(sizeof(Tavrisk::SpriteEvent) == sizeof(Engine::Event<std::shared_ptr<Engine::Sprite>>));
// An event can therefore not be passed on by value from a named object; code has to share it by
// reference or pointer.
static_assert(!std::is_copy_constructible_v<Tavrisk::StringEvent>);

// Raises `E` once with `value` and gives back what its listener received.
template <class E, class T>
std::optional<T> RoundTrip(const T& value) {
    E event;
    // Stays empty if the listener never runs. An empty optional is unequal to a plain value, so a
    // lost call fails the caller's comparison, even where the value sent is false or null.
    std::optional<T> got;
    event.AddListener([&](T v) { got = std::move(v); });
    event.Invoke(value);
    return got;
}

TEST(EventsTest, EachTypeDeliversItsArgument) {
    EXPECT_EQ(RoundTrip<Tavrisk::BoolEvent>(true), true);
    EXPECT_EQ(RoundTrip<Tavrisk::FloatEvent>(0.25f), 0.25f);
    EXPECT_EQ(RoundTrip<Tavrisk::IntEvent>(std::int32_t{-7}), -7);
    EXPECT_EQ(RoundTrip<Tavrisk::StringEvent>(std::string("+44 *** 123")), "+44 *** 123");
    const std::pair<std::string, std::string> request{"scan-1", "/data/scan-1/volume.vxl"};
    EXPECT_EQ(RoundTrip<Tavrisk::StringPairEvent>(request), request);
    const std::vector<std::string> list{"a", "", "c"};
    // The empty string in the middle must arrive as an element of its own and not be dropped.
    EXPECT_EQ(RoundTrip<Tavrisk::StringListEvent>(list), list);
    EXPECT_EQ(RoundTrip<Tavrisk::Vector2Event>(Engine::Vector2(1.0f, -2.0f)), Engine::Vector2(1.0f, -2.0f));
    EXPECT_EQ(RoundTrip<Tavrisk::Vector3Event>(Engine::Vector3(0.5f, 0.5f, 1.25f)),
              Engine::Vector3(0.5f, 0.5f, 1.25f));
    EXPECT_EQ(RoundTrip<Tavrisk::ColorEvent>(Engine::Color(1.0f, 0.5f, 0.0f, 0.75f)),
              Engine::Color(1.0f, 0.5f, 0.0f, 0.75f));
    const std::chrono::system_clock::time_point when{1'700'000'000s};
    EXPECT_EQ(RoundTrip<Tavrisk::DateEvent>(when), when);
    // A null sprite is a valid argument: the result is an optional that holds a null pointer,
    // which is different from an empty optional.
    EXPECT_EQ(RoundTrip<Tavrisk::SpriteEvent>(std::shared_ptr<Engine::Sprite>()), nullptr);
    EXPECT_EQ(RoundTrip<Tavrisk::Events::IntEvent>(std::int32_t{3}), 3);
    EXPECT_EQ(RoundTrip<Tavrisk::Events::FloatEvent>(-1.5f), -1.5f);
    EXPECT_EQ(RoundTrip<Tavrisk::Events::BoolEvent>(false), false);

    // RoundTrip needs an argument to pass, so the event without one is counted by hand.
    Tavrisk::EmptyEvent empty;
    int raised = 0;
    empty.AddListener([&] { ++raised; });
    empty.Invoke();
    EXPECT_EQ(raised, 1);
}

TEST(LoginEventsTest, SignalsAreMadeOnceAndReachTheirListeners) {
    using Tavrisk::LoginEvents;
    // Repeated calls must give the same object, or a listener added through one call would miss an
    // Invoke made through another.
    EXPECT_EQ(&LoginEvents::OnLoggedIn(), &LoginEvents::OnLoggedIn());
    EXPECT_NE(&LoginEvents::OnLoggedIn(), &LoginEvents::OnLogout());

    std::vector<std::string> seen;
    const auto in = LoginEvents::OnLoggedIn().AddListener([&] { seen.push_back("in"); });
    LoginEvents::OnLogout().AddListener([&] { seen.push_back("out"); });
    LoginEvents::OnMfaRequested().AddListener(
        [&](const std::string& phone) { seen.push_back("mfa:" + phone); });

    // An empty phone text is still delivered, which leaves the bare "mfa:" in the list.
    LoginEvents::OnMfaRequested().Invoke("");
    LoginEvents::OnLoggedIn().Invoke();
    LoginEvents::OnLoggedIn().RemoveListener(in);  // an owner that unsubscribes when destroyed
    LoginEvents::OnLoggedIn().Invoke();
    LoginEvents::OnLogout().Invoke();

    // "in" appears once although OnLoggedIn was raised twice, because its listener was removed
    // between the two. The order follows the calls to Invoke, not the order of subscription.
    EXPECT_EQ(seen, (std::vector<std::string>{"mfa:", "in", "out"}));
    // The remaining listeners refer to the local list, so they must be gone before it is
    // destroyed.
    Engine::StaticState::ResetAll();
}

TEST(LoginEventsTest, ResetRemovesEveryListener) {
    using Tavrisk::LoginEvents;
    int calls = 0;
    LoginEvents::OnLoggedIn().AddListener([&] { ++calls; });
    LoginEvents::OnMfaRequested().AddListener([&](const std::string&) { ++calls; });
    LoginEvents::OnLogout().AddListener([&] { ++calls; });

    Engine::StaticState::ResetAll();

    // The signals are fetched again after the reset and not kept in references from before it.
    EXPECT_EQ(LoginEvents::OnLoggedIn().ListenerCount(), 0u);
    EXPECT_EQ(LoginEvents::OnMfaRequested().ListenerCount(), 0u);
    EXPECT_EQ(LoginEvents::OnLogout().ListenerCount(), 0u);
    LoginEvents::OnLoggedIn().Invoke();
    LoginEvents::OnMfaRequested().Invoke("+1 *** 99");
    LoginEvents::OnLogout().Invoke();
    EXPECT_EQ(calls, 0);
}

}  // namespace

namespace {

// A listener the way the library screen holds one: subscribed in its start step, removed when destroyed.
class SignInListener : public Engine::Component {
public:
    // Points to a counter owned by the test and must be set before the first signal, since the
    // listeners write through it unchecked.
    int* calls = nullptr;
    void OnStart() override {
        in_ = Tavrisk::LoginEvents::OnLoggedIn().AddListener([this] { ++*calls; });
        out_ = Tavrisk::LoginEvents::OnLogout().AddListener([this] { ++*calls; });
    }
    void OnDestroy() override {
        Tavrisk::LoginEvents::OnLoggedIn().RemoveListener(in_);
        Tavrisk::LoginEvents::OnLogout().RemoveListener(out_);
    }

private:
    // One token for each signal, kept from OnStart so that OnDestroy can remove exactly these
    // listeners. The lambdas capture this, so they must not outlive the component.
    Engine::ListenerToken in_, out_;
};

using LoginEventsSceneTest = Engine::Testing::SceneFixture;

TEST_F(LoginEventsSceneTest, DestroyedSubscriberNoLongerHearsSignInOrLogout) {
    int calls = 0;
    auto object = scene().CreateObject("library");
    object->AddComponent<SignInListener>()->calls = &calls;
    // The step runs OnStart, so the signals raised next are the first the component hears.
    Step();
    Tavrisk::LoginEvents::OnLoggedIn().Invoke();
    Tavrisk::LoginEvents::OnLogout().Invoke();
    EXPECT_EQ(calls, 2);

    scene().Destroy(object);
    // The step completes the destruction, so that OnDestroy has run before the signals are raised
    // again.
    Step();
    Tavrisk::LoginEvents::OnLoggedIn().Invoke();
    Tavrisk::LoginEvents::OnLogout().Invoke();
    // Still 2: one call for each signal from before the destruction and none after it.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(Tavrisk::LoginEvents::OnLoggedIn().ListenerCount(), 0u);
}

}  // namespace
