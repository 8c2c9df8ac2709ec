#include "engine/input/Input.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <stdexcept>

#include "engine/async/Dispatcher.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/StaticState.h"
#include "engine/ui/EventSystem.h"

namespace Engine {
namespace {

constexpr int kButtons = 3;
constexpr int kKeys = static_cast<int>(KeyCode::Count);

enum class StagedKind {
    BeginTouch,
    MoveTouch,
    EndTouch,
    CancelTouch,
    MouseMove,
    MousePress,
    MouseRelease,
    KeyPress,
    KeyRelease
};

struct Staged {
    StagedKind kind;
    int id = 0;  // finger, button or key
    Vector2 position;
};

struct InputState {
    // This frame.
    std::vector<Touch> touches;
    Vector2 mousePosition;
    bool mousePresent = false;
    std::array<bool, kButtons> held{}, down{}, up{};
    std::array<bool, kKeys> keyHeld{}, keyDown{}, keyUp{};
    Vector2 scroll;
    Vector2 axis;
    std::string text;
    // Staged for the next frame.
    std::vector<Staged> staged;
    std::vector<Staged> deferred;  // ends of touches that began in the frame they were staged for
    std::string stagedText;
    Vector2 stagedScroll;
};

InputState& State() {
    static InputState* state = [] {
        static InputState s;
        StaticState::Register([] { s = InputState{}; });
        return &s;
    }();
    return *state;
}

bool ValidButton(int button) {
    return button >= 0 && button < kButtons;
}
bool ValidKey(KeyCode key) {
    return key > KeyCode::None && key < KeyCode::Count;
}

Touch* FindActive(InputState& s, int fingerId) {
    for (Touch& t : s.touches) {
        if (t.fingerId == fingerId && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled)
            return &t;
    }
    return nullptr;
}

void Apply(InputState& s, const Staged& e) {
    switch (e.kind) {
        case StagedKind::BeginTouch:
            if (FindActive(s, e.id)) {
                Log::Write("Input: finger " + std::to_string(e.id) +
                           " is already down; its new touch is ignored");
                return;
            }
            s.touches.push_back(Touch{e.id, e.position, Vector2::zero, TouchPhase::Began});
            return;
        case StagedKind::MoveTouch:
            if (Touch* t = FindActive(s, e.id)) {
                if (t->phase != TouchPhase::Began) {
                    t->deltaPosition += e.position - t->position;
                    t->phase = TouchPhase::Moved;
                }
                t->position = e.position;
            }
            return;
        case StagedKind::EndTouch:
        case StagedKind::CancelTouch:
            if (Touch* t = FindActive(s, e.id)) {
                if (t->phase == TouchPhase::Began)
                    s.deferred.push_back(e);
                else
                    t->phase = e.kind == StagedKind::EndTouch ? TouchPhase::Ended : TouchPhase::Canceled;
            }
            return;
        case StagedKind::MouseMove:
            s.mousePosition = e.position;
            s.mousePresent = true;
            return;
        case StagedKind::MousePress:
            s.mousePresent = true;
            if (!s.held[e.id]) {
                s.held[e.id] = true;
                s.down[e.id] = true;
            }
            return;
        case StagedKind::MouseRelease:
            if (s.held[e.id]) {
                s.held[e.id] = false;
                s.up[e.id] = true;
            }
            return;
        case StagedKind::KeyPress:
            if (!s.keyHeld[e.id]) {
                s.keyHeld[e.id] = true;
                s.keyDown[e.id] = true;
            }
            return;
        case StagedKind::KeyRelease:
            if (s.keyHeld[e.id]) {
                s.keyHeld[e.id] = false;
                s.keyUp[e.id] = true;
            }
            return;
    }
}

void Stage(Staged e) {
    assert(Dispatcher::IsMainThread());
    State().staged.push_back(e);
}

}  // namespace

void Input::Attach(Scene& scene) {
    scene.SetPhaseHook(FramePhase::Input, [] {
        BeginFrame();
        EventSystem::current().ProcessInput();
    });
}

void Input::BeginFrame() {
    assert(Dispatcher::IsMainThread());
    InputState& s = State();
    const Vector2 previousMouse = s.mousePosition;
    s.down = {};
    s.up = {};
    s.keyDown = {};
    s.keyUp = {};
    std::erase_if(s.touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vector2::zero;
    }
    const std::vector<Staged> deferred = std::move(s.deferred);
    s.deferred.clear();
    for (const Staged& e : deferred)
        Apply(s, e);
    const std::vector<Staged> staged = std::move(s.staged);
    s.staged.clear();
    for (const Staged& e : staged)
        Apply(s, e);
    s.text = std::move(s.stagedText);
    s.stagedText.clear();
    s.scroll = s.stagedScroll;
    s.stagedScroll = Vector2::zero;

    if (!s.touches.empty()) {
        // The mouse follows the first finger.
        const Touch& first = s.touches.front();
        const bool lifted = first.phase == TouchPhase::Ended || first.phase == TouchPhase::Canceled;
        s.mousePosition = first.position;
        s.mousePresent = false;
        s.down[0] = first.phase == TouchPhase::Began;
        s.up[0] = lifted;
        s.held[0] = !lifted;
        s.axis = first.deltaPosition;
    } else {
        s.axis = s.mousePosition - previousMouse;
    }
}

int Input::touchCount() {
    return static_cast<int>(State().touches.size());
}

Touch Input::GetTouch(int index) {
    const auto& touches = State().touches;
    if (index < 0 || index >= static_cast<int>(touches.size()))
        throw std::out_of_range("Input::GetTouch: no touch " + std::to_string(index));
    return touches[static_cast<size_t>(index)];
}

std::vector<Touch> Input::touches() {
    return State().touches;
}

std::vector<Touch> Input::activeTouches() {
    std::vector<Touch> active;
    for (const Touch& t : State().touches) {
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled)
            active.push_back(t);
    }
    return active;
}

Vector2 Input::mousePosition() {
    return State().mousePosition;
}
bool Input::mousePresent() {
    return State().mousePresent;
}
bool Input::GetMouseButton(int button) {
    return ValidButton(button) && State().held[button];
}
bool Input::GetMouseButtonDown(int button) {
    return ValidButton(button) && State().down[button];
}
bool Input::GetMouseButtonUp(int button) {
    return ValidButton(button) && State().up[button];
}
Vector2 Input::mouseScrollDelta() {
    return State().scroll;
}

float Input::GetAxis(std::string_view name) {
    const InputState& s = State();
    if (name == "Mouse X")
        return s.axis.x;
    if (name == "Mouse Y")
        return s.axis.y;
    if (name == "Mouse ScrollWheel")
        return s.scroll.y;
    return 0.0f;
}

bool Input::GetKey(KeyCode key) {
    return ValidKey(key) && State().keyHeld[static_cast<int>(key)];
}
bool Input::GetKeyDown(KeyCode key) {
    return ValidKey(key) && State().keyDown[static_cast<int>(key)];
}
bool Input::GetKeyUp(KeyCode key) {
    return ValidKey(key) && State().keyUp[static_cast<int>(key)];
}
bool Input::anyKey() {
    const InputState& s = State();
    return std::find(s.keyHeld.begin(), s.keyHeld.end(), true) != s.keyHeld.end() ||
           std::find(s.held.begin(), s.held.end(), true) != s.held.end();
}
const std::string& Input::inputString() {
    return State().text;
}

void Input::BeginTouch(int fingerId, const Vector2& position) {
    Stage({StagedKind::BeginTouch, fingerId, position});
}
void Input::MoveTouch(int fingerId, const Vector2& position) {
    Stage({StagedKind::MoveTouch, fingerId, position});
}
void Input::EndTouch(int fingerId) {
    Stage({StagedKind::EndTouch, fingerId, {}});
}
void Input::CancelTouch(int fingerId) {
    Stage({StagedKind::CancelTouch, fingerId, {}});
}
void Input::SetMousePosition(const Vector2& position) {
    Stage({StagedKind::MouseMove, 0, position});
}
void Input::PressMouseButton(int button) {
    if (ValidButton(button))
        Stage({StagedKind::MousePress, button, {}});
}
void Input::ReleaseMouseButton(int button) {
    if (ValidButton(button))
        Stage({StagedKind::MouseRelease, button, {}});
}
void Input::Scroll(const Vector2& delta) {
    assert(Dispatcher::IsMainThread());
    State().stagedScroll += delta;
}
void Input::PressKey(KeyCode key) {
    if (ValidKey(key))
        Stage({StagedKind::KeyPress, static_cast<int>(key), {}});
}
void Input::ReleaseKey(KeyCode key) {
    if (ValidKey(key))
        Stage({StagedKind::KeyRelease, static_cast<int>(key), {}});
}
void Input::TypeText(std::string_view utf8) {
    assert(Dispatcher::IsMainThread());
    State().stagedText.append(utf8);
}

}  // namespace Engine
