// ObservedProperty: a value with its change event and the rule that says when a new value counts as a
// change. `Set` compares by the rule; on a change it stores the value first, runs an optional follow-up, then
// raises the event, so a listener reads the new value from the owner. The event is held shared and is never
// absent: `ReplaceEvent` takes any non-null event (a scene may hand in its own) and ignores null.
//
// Rules (a policy type with `static bool Same(const T& stored, const T& value)`):
//   ChangeRule::Relative  floats: unchanged when |new - old| < max(1e-6 x max(|old|, |new|), 8 x the smallest
//                         positive float) (Mathf::Approximately)
//   ChangeRule::Exact     integers, enumerations, booleans, floats compared exactly, lists
//   ChangeRule::Distance  colours and 3-vectors: unchanged when the sum of squared component differences is
//                         below 9.99999944e-11 (their operator==)
//   ChangeRule::Identity  shared objects (textures): unchanged when it is the same object
//
// The event's argument is the new value converted to the event's argument type (an enumeration by its
// number, an integer count as a float); an event without arguments is raised without. `EventSlot` is the
// held event alone, for events without a value of their own (process-wide events, a setter that compares by
// hand). Main thread only, as the events are.
#pragma once

#include <memory>
#include <utility>

#include "engine/core/Event.h"
#include "engine/math/Mathf.h"

namespace Engine {

namespace ChangeRule {

struct Relative {
    static bool Same(float stored, float value) { return Mathf::Approximately(stored, value); }
};

struct Exact {
    template <class T>
    static bool Same(const T& stored, const T& value) {
        return stored == value;
    }
};

struct Distance {
    template <class T>
    static bool Same(const T& stored, const T& value) {
        return stored == value;  // Color and Vector3 compare by the squared-distance rule
    }
};

struct Identity {
    template <class T>
    static bool Same(const std::shared_ptr<T>& stored, const std::shared_ptr<T>& value) {
        return stored.get() == value.get();
    }
};

}  // namespace ChangeRule

// ---- The held event ----

template <class E>
class EventSlot {
public:
    EventSlot() : event_(std::make_shared<E>()) {}

    E& get() const { return *event_; }
    // Takes `event` in place of the held one; null is ignored, so the slot is never empty.
    void Replace(std::shared_ptr<E> event) {
        if (event)
            event_ = std::move(event);
    }
    // Raises through a copy of the holder, so that a listener that replaces the event does not end the
    // raised event under it.
    template <class... A>
    void Raise(const A&... args) const {
        const std::shared_ptr<E> held = event_;
        held->Invoke(args...);
    }
    // The test reset of a process-wide event: every listener removed, then a fresh event.
    void Reset() {
        event_->RemoveAllListeners();
        event_ = std::make_shared<E>();
    }

private:
    std::shared_ptr<E> event_;
};

// ---- Value, rule and event ----

namespace Detail {
// The engine event an event type derives from, to raise it with its own argument type.
template <class... A>
Event<A...> EventBaseOf(const Event<A...>*);
template <class E>
using EventBase = decltype(EventBaseOf(static_cast<const E*>(nullptr)));

template <class Base>
struct RaiseWith;
template <>
struct RaiseWith<Event<>> {
    template <class E, class T>
    static void Raise(const EventSlot<E>& slot, const T&) {
        slot.Raise();
    }
};
template <class A>
struct RaiseWith<Event<A>> {
    template <class E, class T>
    static void Raise(const EventSlot<E>& slot, const T& value) {
        slot.Raise(static_cast<A>(value));
    }
};
}  // namespace Detail

template <class T, class E, class Rule>
class ObservedProperty {
public:
    ObservedProperty() = default;
    explicit ObservedProperty(T initial) : value_(std::move(initial)) {}

    const T& get() const { return value_; }
    // Stores `value` and raises the event when the rule counts it as a change; true when it did.
    bool Set(T value) {
        return Set(std::move(value), [] {});
    }
    // The same, running `afterStore` between storing and raising.
    template <class F>
    bool Set(T value, F&& afterStore) {
        if (Rule::Same(value_, value))
            return false;
        value_ = std::move(value);
        afterStore();
        Detail::RaiseWith<Detail::EventBase<E>>::Raise(event_, value_);
        return true;
    }
    // Stores without comparing and without an event (a value the owner derives itself).
    void SetQuietly(T value) { value_ = std::move(value); }

    E& changed() const { return event_.get(); }
    void ReplaceEvent(std::shared_ptr<E> event) { event_.Replace(std::move(event)); }

private:
    T value_{};
    EventSlot<E> event_;
};

}  // namespace Engine

// Declares an observed property in one line, inside a public section of a class: the getter `name()`, the
// setter `SetName(value)`, the event getter `nameChanged()` and the event setter `SetNameChanged(event)` over
// the private member `name_`, made from the remaining arguments (none: the type's default).
// clang-format off
#define TAVRISK_OBSERVED_PROPERTY(Type, name, Name, EventType, Rule, ...)                          \
public:                                                                                            \
    const Type& name() const { return name##_.get(); }                                             \
    void Set##Name(Type value) { name##_.Set(std::move(value)); }                                  \
    EventType& name##Changed() const { return name##_.changed(); }                                 \
    void Set##Name##Changed(std::shared_ptr<EventType> event) { name##_.ReplaceEvent(std::move(event)); } \
                                                                                                   \
private:                                                                                           \
    ::Engine::ObservedProperty<Type, EventType, ::Engine::ChangeRule::Rule> name##_{__VA_ARGS__};  \
                                                                                                   \
public:
// clang-format on
