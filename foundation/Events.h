// Events: the app's change events with no argument or one argument.
//
// Each type is a class of its own over the engine's event, so that a holder declares exactly which one it
// keeps; the two families (`Tavrisk::IntEvent` and `Tavrisk::Events::IntEvent`, and likewise for float and
// bool) carry the same argument yet are different types. The types add nothing to the engine's event: add,
// remove and raise behave as described in engine/Event.h. Main thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace Engine {
class Sprite;
}  // namespace Engine

namespace Tavrisk {

// ---- Change events ----

// No argument: data, transfer-function and overlay changes, renderer object changes.
class EmptyEvent : public Engine::Event<> {
public:
    EmptyEvent() : Engine::Event<>() {}
};

// Switches and completion flags (a volume becoming active, a load completing).
class BoolEvent : public Engine::Event<bool> {
public:
    BoolEvent() : Engine::Event<bool>() {}
};

// Parameter changes and progress.
class FloatEvent : public Engine::Event<float> {
public:
    FloatEvent() : Engine::Event<float>() {}
};

// Mode changes and selections.
class IntEvent : public Engine::Event<std::int32_t> {
public:
    IntEvent() : Engine::Event<std::int32_t>() {}
};

// Text changes (a progress text, the masked phone number of a second-factor request, a path).
class StringEvent : public Engine::Event<std::string> {
public:
    StringEvent() : Engine::Event<std::string>() {}
};

// Two texts at once (a scan's identifier and its file path).
class StringPairEvent : public Engine::Event<std::pair<std::string, std::string>> {
public:
    StringPairEvent() : Engine::Event<std::pair<std::string, std::string>>() {}
};

class StringListEvent : public Engine::Event<std::vector<std::string>> {
public:
    StringListEvent() : Engine::Event<std::vector<std::string>>() {}
};

// Gestures in screen space.
class Vector2Event : public Engine::Event<Engine::Vector2> {
public:
    Vector2Event() : Engine::Event<Engine::Vector2>() {}
};

// Sizes and positions in space (voxel dimensions).
class Vector3Event : public Engine::Event<Engine::Vector3> {
public:
    Vector3Event() : Engine::Event<Engine::Vector3>() {}
};

// Colour and channel-weight changes.
class ColorEvent : public Engine::Event<Engine::Color> {
public:
    ColorEvent() : Engine::Event<Engine::Color>() {}
};

class DateEvent : public Engine::Event<std::chrono::system_clock::time_point> {
public:
    DateEvent() : Engine::Event<std::chrono::system_clock::time_point>() {}
};

// A changed 2D image (a scan row's thumbnail); the sprite may be null.
class SpriteEvent : public Engine::Event<std::shared_ptr<Engine::Sprite>> {
public:
    SpriteEvent() : Engine::Event<std::shared_ptr<Engine::Sprite>>() {}
};

}  // namespace Tavrisk

namespace Tavrisk::Events {

// ---- The second family: same arguments, different types ----

// A page change of the page controller.
class IntEvent : public Engine::Event<std::int32_t> {
public:
    IntEvent() : Engine::Event<std::int32_t>() {}
};

// Value changes of the range slider.
class FloatEvent : public Engine::Event<float> {
public:
    FloatEvent() : Engine::Event<float>() {}
};

class BoolEvent : public Engine::Event<bool> {
public:
    BoolEvent() : Engine::Event<bool>() {}
};

}  // namespace Tavrisk::Events
