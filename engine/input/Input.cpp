/*
 * Queues touch, mouse, key, scroll and text input as it arrives and turns it into a per-frame
 * snapshot. The staging calls append to one list; BeginFrame clears the last frame's edges and
 * events, then replays the list in order of arrival through Apply. The queries read the result, so
 * input staged now shows after the next BeginFrame. All of it lives in one InputState without a
 * lock, and both staging and BeginFrame assert the main thread. While there are touches, the first
 * one also drives the mouse position and button 0.
 */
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
    KeyRepeat,
    KeyRelease,
    Scroll,
    Text
};

// One input call waiting for its frame. Apply uses `id` as an array index without a check, so
// buttons and keys must be validated before they are staged.
struct Staged {
    StagedKind kind;
    int id = 0;        // finger, button or key
    Vector2 position;  // or a scroll's delta
    std::string text;
};

struct InputState {
    // This frame.
    std::vector<Touch> touches;
    Vector2 mousePosition;
    bool mousePresent = false;
    // Held lasts from press to release; down and up are edges of one frame. A press and release
    // staged together leave held false with both edges true, so a quick click is not lost.
    std::array<bool, kButtons> held{}, down{}, up{};
    std::array<bool, kKeys> keyHeld{}, keyDown{}, keyUp{};
    Vector2 scroll;
    // Pointer movement of this frame: the first touch's delta, or without touches the change in
    // mousePosition.
    Vector2 axis;
    std::string text;
    std::vector<InputEvent> events;
    // Staged for the next frame.
    std::vector<Staged> staged;
    std::vector<Staged> deferred;  // ends of touches that began in the frame they were staged for
};

// The reset registered here assigns a fresh InputState in place, so the address stays valid while
// staged input, held keys and touches are all dropped.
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

// Skips touches that ended or were cancelled this frame. They stay listed until the next
// BeginFrame, so a finger can come down again under the same id beside its ended entry.
Touch* FindActive(InputState& s, int fingerId) {
    for (Touch& t : s.touches) {
        if (t.fingerId == fingerId && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled)
            return &t;
    }
    return nullptr;
}

void Record(InputState& s, InputEvent::Kind kind, int id, const Vector2& position) {
    InputEvent event;
    event.kind = kind;
    event.id = id;
    event.position = position;
    s.events.push_back(std::move(event));
}

void RecordKey(InputState& s, InputEvent::Kind kind, int key, bool repeat) {
    InputEvent event;
    event.kind = kind;
    event.key = static_cast<KeyCode>(key);
    event.repeat = repeat;
    s.events.push_back(std::move(event));
}

void Apply(InputState& s, const Staged& e) {
    using Kind = InputEvent::Kind;
    switch (e.kind) {
        case StagedKind::BeginTouch:
            if (FindActive(s, e.id)) {
                Log::Write("Input: finger " + std::to_string(e.id) +
                           " is already down; its new touch is ignored");
                return;
            }
            s.touches.push_back(Touch{e.id, e.position, Vector2::zero, TouchPhase::Began});
            Record(s, Kind::TouchBegan, e.id, e.position);
            return;
        case StagedKind::MoveTouch:
            if (Touch* t = FindActive(s, e.id)) {
                // A touch that began this frame keeps phase Began and a zero delta, though its
                // position follows. Later moves add up: from x 10 to 14 and then 17 gives a delta
                // of 4 + 3 = 7.
                if (t->phase != TouchPhase::Began) {
                    t->deltaPosition += e.position - t->position;
                    t->phase = TouchPhase::Moved;
                }
                t->position = e.position;
                Record(s, Kind::TouchMoved, e.id, e.position);
            }
            return;
        case StagedKind::EndTouch:
        case StagedKind::CancelTouch:
            if (Touch* t = FindActive(s, e.id)) {
                // A tap that begins and ends within one frame would otherwise hide its Began
                // phase. Its end waits instead: Began in frame 1, Ended in frame 2, gone from the
                // list in frame 3.
                if (t->phase == TouchPhase::Began) {
                    s.deferred.push_back(e);
                } else {
                    const bool ended = e.kind == StagedKind::EndTouch;
                    t->phase = ended ? TouchPhase::Ended : TouchPhase::Canceled;
                    // The end event takes the touch's last known position, since EndTouch and
                    // CancelTouch stage none.
                    Record(s, ended ? Kind::TouchEnded : Kind::TouchCanceled, e.id, t->position);
                }
            }
            return;
        case StagedKind::MouseMove:
            s.mousePosition = e.position;
            s.mousePresent = true;
            Record(s, Kind::MouseMoved, 0, e.position);
            return;
        case StagedKind::MousePress:
            s.mousePresent = true;
            if (!s.held[e.id]) {
                s.held[e.id] = true;
                s.down[e.id] = true;
                Record(s, Kind::MouseDown, e.id, s.mousePosition);
            }
            return;
        case StagedKind::MouseRelease:
            if (s.held[e.id]) {
                s.held[e.id] = false;
                s.up[e.id] = true;
                Record(s, Kind::MouseUp, e.id, s.mousePosition);
            }
            return;
        case StagedKind::KeyPress:
        case StagedKind::KeyRepeat: {
            const bool repeat = e.kind == StagedKind::KeyRepeat;
            // A repeat counts only while its key is held; a second press of a held key not at all.
            if (s.keyHeld[e.id] != repeat)
                return;
            s.keyHeld[e.id] = true;
            // A repeat sets keyDown too, so GetKeyDown is true again on each frame with a repeat;
            // the event's `repeat` flag tells the two apart.
            s.keyDown[e.id] = true;
            RecordKey(s, Kind::KeyDown, e.id, repeat);
            return;
        }
        case StagedKind::KeyRelease:
            if (s.keyHeld[e.id]) {
                s.keyHeld[e.id] = false;
                s.keyUp[e.id] = true;
                RecordKey(s, Kind::KeyUp, e.id, false);
            }
            return;
        case StagedKind::Scroll: {
            // Deltas of one frame add up here, while each keeps its own event.
            s.scroll += e.position;
            InputEvent event;
            event.kind = Kind::Scroll;
            event.position = s.mousePosition;
            event.delta = e.position;
            s.events.push_back(std::move(event));
            return;
        }
        case StagedKind::Text: {
            s.text += e.text;
            InputEvent event;
            event.kind = Kind::Text;
            event.text = e.text;
            s.events.push_back(std::move(event));
            return;
        }
    }
}

void Stage(Staged e) {
    assert(Dispatcher::IsMainThread());
    State().staged.push_back(std::move(e));
}

}  // namespace

void Input::Attach(Scene& scene) {
    // BeginFrame must come first, so that the event system works on this frame's input.
    scene.SetPhaseHook(FramePhase::Input, [] {
        BeginFrame();
        EventSystem::current().ProcessInput();
    });
}

void Input::BeginFrame() {
    assert(Dispatcher::IsMainThread());
    InputState& s = State();
    // Taken before anything is applied, as the base for the axis below.
    const Vector2 previousMouse = s.mousePosition;
    s.down = {};
    s.up = {};
    s.keyDown = {};
    s.keyUp = {};
    s.events.clear();
    s.text.clear();
    s.scroll = Vector2::zero;
    std::erase_if(s.touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vector2::zero;
    }
    // The list is moved out first because Apply may append to s.deferred; clear() then gives the
    // moved-from vector a known empty state.
    const std::vector<Staged> deferred = std::move(s.deferred);
    s.deferred.clear();
    // Deferred ends go before new input, and after the loop above has turned Began into
    // Stationary, or Apply would defer them again. A second end for the same finger finds no
    // active touch and is dropped.
    for (const Staged& e : deferred)
        Apply(s, e);
    const std::vector<Staged> staged = std::move(s.staged);
    s.staged.clear();
    for (const Staged& e : staged)
        Apply(s, e);

    if (!s.touches.empty()) {
        // The mouse follows the first finger.
        const Touch& first = s.touches.front();
        const bool lifted = first.phase == TouchPhase::Ended || first.phase == TouchPhase::Canceled;
        s.mousePosition = first.position;
        s.mousePresent = false;
        // These assignments override what a real mouse did to button 0 this frame. They record no
        // mouse events, so a reader of events() sees the touch events alone.
        s.down[0] = first.phase == TouchPhase::Began;
        s.up[0] = lifted;
        s.held[0] = !lifted;
        s.axis = first.deltaPosition;
    } else {
        // The mouse stays where the last touch left it, so the axis does not jump once the touches
        // are gone.
        s.axis = s.mousePosition - previousMouse;
    }
}

// Counts touches that ended or were cancelled this frame as well; activeTouches leaves them out.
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

// Names match exactly, case included; an unknown name gives 0.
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
// Mouse buttons count too, and so does a first finger that is down, through button 0.
bool Input::anyKey() {
    const InputState& s = State();
    return std::find(s.keyHeld.begin(), s.keyHeld.end(), true) != s.keyHeld.end() ||
           std::find(s.held.begin(), s.held.end(), true) != s.held.end();
}
const std::string& Input::inputString() {
    return State().text;
}
// A reference to the live list, which the next BeginFrame clears and refills; copy what must
// outlast the frame.
const std::vector<InputEvent>& Input::events() {
    return State().events;
}

void Input::BeginTouch(int fingerId, const Vector2& position) {
    Stage({StagedKind::BeginTouch, fingerId, position, {}});
}
void Input::MoveTouch(int fingerId, const Vector2& position) {
    Stage({StagedKind::MoveTouch, fingerId, position, {}});
}
void Input::EndTouch(int fingerId) {
    Stage({StagedKind::EndTouch, fingerId, {}, {}});
}
void Input::CancelTouch(int fingerId) {
    Stage({StagedKind::CancelTouch, fingerId, {}, {}});
}
void Input::SetMousePosition(const Vector2& position) {
    Stage({StagedKind::MouseMove, 0, position, {}});
}
void Input::PressMouseButton(int button) {
    if (ValidButton(button))
        Stage({StagedKind::MousePress, button, {}, {}});
}
void Input::ReleaseMouseButton(int button) {
    if (ValidButton(button))
        Stage({StagedKind::MouseRelease, button, {}, {}});
}
void Input::Scroll(const Vector2& delta) {
    Stage({StagedKind::Scroll, 0, delta, {}});
}
void Input::PressKey(KeyCode key) {
    if (ValidKey(key))
        Stage({StagedKind::KeyPress, static_cast<int>(key), {}, {}});
}
void Input::RepeatKey(KeyCode key) {
    if (ValidKey(key))
        Stage({StagedKind::KeyRepeat, static_cast<int>(key), {}, {}});
}
void Input::ReleaseKey(KeyCode key) {
    if (ValidKey(key))
        Stage({StagedKind::KeyRelease, static_cast<int>(key), {}, {}});
}
// Empty text is dropped, so it makes no event. "a" and "b" typed in one frame give the inputString
// "ab" and two events.
void Input::TypeText(std::string_view utf8) {
    if (!utf8.empty())
        Stage({StagedKind::Text, 0, {}, std::string(utf8)});
}

}  // namespace Engine
