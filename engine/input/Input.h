// Input: the touches, pointer, scroll and keys of the current frame, scripted by tests and the command line,
// read by components in their steps, and the frame's changes one by one in their order (`events`), which the
// event system hands on to the controls so that a click and the text typed around it keep their order.
//
// Scripts stage changes (a finger goes down, the mouse moves, a key is pressed) at any time; `BeginFrame`,
// run at the start of the scene's input phase (`Input::Attach`), applies what was staged, so that a "Down" or
// "Up" holds for exactly the one frame that follows and a touch is `Began` in exactly one frame. A touch that
// begins and ends before one frame starts is `Began` in that frame and `Ended` in the next; an ended or
// cancelled touch is gone the frame after.
//
// The mouse follows the first touch while there is one (its position and button 0). "Mouse X" / "Mouse Y"
// are the pointer's movement in pixels since the previous frame: the first touch's when there is one, the
// mouse's otherwise. `mousePresent` is true once a script used the mouse, until a touch is used.
//
// Static state, reset between tests. Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Vector2.h"

namespace Engine {

class Scene;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    // Movement since the previous frame.
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

enum class KeyCode {
    None,
    Backspace,
    Tab,
    Return,
    KeypadEnter,
    Escape,
    Space,
    Delete,
    UpArrow,
    DownArrow,
    RightArrow,
    LeftArrow,
    Home,
    End,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Count
};

// One change of the input as it happened, in the order of its frame (see Input::events).
struct InputEvent {
    enum class Kind {
        TouchBegan,
        TouchMoved,
        TouchEnded,
        TouchCanceled,
        MouseMoved,
        MouseDown,
        MouseUp,
        Scroll,
        KeyDown,
        KeyUp,
        Text
    };
    Kind kind = Kind::KeyDown;
    // The finger or the mouse button.
    int id = 0;
    // Where the finger or the mouse stood (for a scroll, the mouse).
    Vector2 position;
    // A scroll's steps.
    Vector2 delta;
    KeyCode key = KeyCode::None;
    // A key down that the window system repeats while the key is held.
    bool repeat = false;
    // Typed text (UTF-8).
    std::string text;
};

class Input {
public:
    // Sets the scene's input hook: BeginFrame, then the event system's reading of the pointers.
    static void Attach(Scene& scene);
    // Applies what scripts staged since the previous frame.
    static void BeginFrame();

    // ---- Reading (this frame) ----
    static int touchCount();
    // Throws std::out_of_range for an index outside [0, touchCount).
    static Touch GetTouch(int index);
    static std::vector<Touch> touches();
    // The touches of fingers still on the screen (began, moved or stationary), in order of their beginning.
    static std::vector<Touch> activeTouches();

    static Vector2 mousePosition();
    static bool mousePresent();
    // Button 0 is the primary button; buttons 0 to 2.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mouseScrollDelta();
    // "Mouse X", "Mouse Y" and "Mouse ScrollWheel"; 0 for any other name.
    static float GetAxis(std::string_view name);

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool anyKey();
    // Text typed this frame (UTF-8).
    static const std::string& inputString();
    // Every change applied at this frame's start, in the order it was staged: each press, release, repeat,
    // move, scroll and piece of text on its own (the per-frame reads above fold them). Touch ends deferred to
    // the next frame come first in it; a change that had no effect (a second press of a held key, a move of
    // a finger that is not down) is not there.
    static const std::vector<InputEvent>& events();

    // ---- Scripting (applied at the next BeginFrame) ----
    static void BeginTouch(int fingerId, const Vector2& position);
    static void MoveTouch(int fingerId, const Vector2& position);
    static void EndTouch(int fingerId);
    static void CancelTouch(int fingerId);
    static void SetMousePosition(const Vector2& position);
    static void PressMouseButton(int button);
    static void ReleaseMouseButton(int button);
    // Added up over the staged changes; lasts one frame.
    static void Scroll(const Vector2& delta);
    static void PressKey(KeyCode key);
    // The window system's repeat of a held key: another key down (GetKeyDown holds) for a key still held.
    static void RepeatKey(KeyCode key);
    static void ReleaseKey(KeyCode key);
    static void TypeText(std::string_view utf8);
};

}  // namespace Engine
