#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/ObservedProperty.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "tests/support/SceneFixture.h"

namespace Engine {
namespace {

using FloatChanged = Event<float>;
using IntChanged = Event<std::int32_t>;
using Changed = Event<>;

class ObservedPropertyTest : public Testing::SceneFixture {};

// How many raises `from` then `to` gives under the rule.
template <class T, class E, class Rule>
int RaisesFor(T from, T to) {
    ObservedProperty<T, E, Rule> property(from);
    int raises = 0;
    if constexpr (std::is_same_v<E, Changed>)
        property.changed().AddListener([&] { ++raises; });
    else
        property.changed().AddListener([&](const auto&) { ++raises; });
    property.Set(to);
    return raises;
}

TEST_F(ObservedPropertyTest, EachRuleDecidesWhatCountsAsAChange) {
    using namespace ChangeRule;
    // Relative: one millionth of the larger magnitude, with a tiny floor next to zero.
    EXPECT_EQ((RaisesFor<float, FloatChanged, Relative>(1.0f, 1.0000005f)), 0);
    EXPECT_EQ((RaisesFor<float, FloatChanged, Relative>(1.0f, 1.00001f)), 1);
    EXPECT_EQ((RaisesFor<float, FloatChanged, Relative>(0.0f, 0.000001f)), 1);
    // Exact: the smallest float step counts.
    EXPECT_EQ((RaisesFor<float, FloatChanged, Exact>(1.0f, 1.0000001f)), 1);
    EXPECT_EQ((RaisesFor<float, FloatChanged, Exact>(2.0f, 2.0f)), 0);
    // Distance: squared component differences below 1e-10.
    EXPECT_EQ((RaisesFor<Color, Event<Color>, Distance>(Color(1, 1, 1, 1), Color(1, 1, 1, 1.000001f))), 0);
    EXPECT_EQ((RaisesFor<Color, Event<Color>, Distance>(Color(1, 1, 1, 1), Color(1, 0, 0, 0))), 1);
    EXPECT_EQ((RaisesFor<Vector3, Event<Vector3>, Distance>(Vector3(1, 1, 1), Vector3(1, 1, 1.000001f))), 0);
    // Identity: the same object, not an equal one.
    auto object = std::make_shared<std::string>("a");
    EXPECT_EQ((RaisesFor<std::shared_ptr<std::string>, Changed, Identity>(object, object)), 0);
    EXPECT_EQ((RaisesFor<std::shared_ptr<std::string>, Changed, Identity>(
                  object, std::make_shared<std::string>("a"))),
              1);
}

enum class Mode : std::int32_t { Off = 0, On = 2 };

TEST_F(ObservedPropertyTest, StoresFirstThenRunsTheFollowUpThenRaisesWithTheEventsArgumentType) {
    ObservedProperty<Mode, IntChanged, ChangeRule::Exact> mode(Mode::Off);
    std::vector<std::string> steps;
    mode.changed().AddListener([&](std::int32_t number) {
        steps.push_back("raise " + std::to_string(number) + " sees " +
                        std::to_string(static_cast<int>(mode.get())));
    });
    EXPECT_TRUE(mode.Set(Mode::On, [&] {
        steps.push_back("follow-up sees " + std::to_string(static_cast<int>(mode.get())));
    }));
    EXPECT_FALSE(mode.Set(Mode::On, [&] { steps.push_back("never"); }));
    EXPECT_EQ(steps, (std::vector<std::string>{"follow-up sees 2", "raise 2 sees 2"}));

    // An integer count raised as a float; a quiet store raises nothing.
    ObservedProperty<std::int32_t, FloatChanged, ChangeRule::Exact> count(64);
    std::vector<float> raised;
    count.changed().AddListener([&](float value) { raised.push_back(value); });
    count.Set(65);
    count.SetQuietly(7);
    EXPECT_EQ(count.get(), 7);
    EXPECT_EQ(raised, (std::vector<float>{65.0f}));
}

TEST_F(ObservedPropertyTest, AReplacedEventIsNeverNullAndAReplaceDuringARaiseDoesNotEndIt) {
    ObservedProperty<float, FloatChanged, ChangeRule::Exact> value(0.0f);
    int first = 0, second = 0, handedIn = 0;
    auto theirs = std::make_shared<FloatChanged>();
    theirs->AddListener([&](float) { ++handedIn; });
    value.changed().AddListener([&](float) {
        ++first;
        value.ReplaceEvent(theirs);  // the raise under way goes on with the event it started with
    });
    value.changed().AddListener([&](float) { ++second; });
    value.Set(1.0f);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(handedIn, 0);

    value.ReplaceEvent(nullptr);  // ignored
    EXPECT_EQ(&value.changed(), theirs.get());
    value.Set(2.0f);
    EXPECT_EQ(handedIn, 1);
    EXPECT_EQ(first, 1);

    // The reset of a process-wide slot drops every listener and starts a fresh event.
    EventSlot<Changed> slot;
    int calls = 0;
    slot.get().AddListener([&] { ++calls; });
    slot.Reset();
    slot.Raise();
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace Engine
