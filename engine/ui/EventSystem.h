// EventSystem: turns pointers (touch fingers, the mouse, the controls' programmatic user) into pointer events
// on the user interface, and keeps the selected object.
//
// A pointer's target is the topmost hit of a hit test: the enabled canvases from the topmost (see
// Canvas::All), and within a canvas the graphics that catch the pointer (Graphic::raycastTarget, on objects
// active in the hierarchy, under no control group that stops hit tests) in drawing order: a parent below its
// children, a later sibling above an earlier one. Each event goes to the nearest object at or above the
// target that has a component handling it, and there to every such component that is enabled on an active
// object.
//
// One press: down (and the potential-drag step) on press; once the pointer has moved `pixelDragThreshold`
// pixels from the press point (at once for a handler that turns `useDragThreshold` off) begin drag, then drag
// on every move and end drag on release; up on release, and click when the release is over the object that
// took the press and no drag took the press away. Enter and exit follow the object under the pointer and its
// ancestors; a touch enters on press and leaves after release.
//
// The input phase feeds it from `Input` (Input::Attach); tests and the controls' `Click`/`Drag` call the
// pointer operations directly. One event system per process (`EventSystem::current()`), reset between tests.
// Main thread only.
#pragma once

#include <exception>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/math/Vector2.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventCamera.h"

namespace Engine {

class Graphic;

struct BaseEventData {
    // Set by a handler that dealt with the event; informative only.
    bool used = false;
};

struct RaycastResult {
    Handle<SceneObject> gameObject;
    Handle<Graphic> graphic;
    Handle<Canvas> canvas;
    Vector2 screenPosition;
    bool isValid() const { return static_cast<bool>(gameObject); }
};

struct PointerEventData : BaseEventData {
    enum class InputButton { Left = 0, Right = 1, Middle = 2 };

    int pointerId = 0;
    InputButton button = InputButton::Left;
    Vector2 position;
    // Movement since the pointer's previous event.
    Vector2 delta;
    Vector2 pressPosition;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    Handle<SceneObject> pointerEnter;
    Handle<SceneObject> pointerPress;
    Handle<SceneObject> pointerDrag;
    std::vector<Handle<SceneObject>> hovered;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    // The wheel's steps of a scroll event (y up: positive shows what is above).
    Vector2 scrollDelta;

    // The cameras of the canvases under the pointer now and at the press (none for overlay canvases).
    EventCamera* enterEventCamera() const;
    EventCamera* pressEventCamera() const;
};

struct IPointerEnterHandler {
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
struct IPointerExitHandler {
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
struct IInitializePotentialDragHandler {
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
// A key going down (or repeating while held) and typed text, for the selected object.
struct KeyEventData : BaseEventData {
    KeyCode key = KeyCode::None;
    bool repeat = false;
};
struct IKeyDownHandler {
    virtual ~IKeyDownHandler() = default;
    virtual void OnKeyDown(KeyEventData& eventData) = 0;
};
struct ITextInputHandler {
    virtual ~ITextInputHandler() = default;
    // UTF-8, as the window system delivered it.
    virtual void OnTextInput(const std::string& text) = 0;
};

struct IScrollHandler {
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& eventData) = 0;
};
// The keyboard's (or a controller's) moves between and within controls.
enum class MoveDirection { Left, Up, Right, Down, None };

struct AxisEventData : BaseEventData {
    MoveDirection moveDir = MoveDirection::None;
};

struct IMoveHandler {
    virtual ~IMoveHandler() = default;
    virtual void OnMove(AxisEventData& eventData) = 0;
};
// Enter on the selected control (a button presses, a toggle flips).
struct ISubmitHandler {
    virtual ~ISubmitHandler() = default;
    virtual void OnSubmit(BaseEventData& eventData) = 0;
};
struct ISelectHandler {
    virtual ~ISelectHandler() = default;
    virtual void OnSelect(BaseEventData& eventData) = 0;
};
struct IDeselectHandler {
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect(BaseEventData& eventData) = 0;
};

class EventSystem {
public:
    // The pointer of the controls' programmatic user (Click, Type, Drag); touches use their finger ids.
    static constexpr int kScriptPointerId = -100;
    static constexpr int kMousePointerId = -1;

    static EventSystem& current();

    int pixelDragThreshold() const { return pixelDragThreshold_; }
    void SetPixelDragThreshold(int pixels) { pixelDragThreshold_ = pixels < 0 ? 0 : pixels; }

    // Every hit under the screen point, topmost first.
    std::vector<RaycastResult> RaycastAll(const Vector2& screenPoint) const;
    // The topmost hit (invalid when none).
    RaycastResult Raycast(const Vector2& screenPoint) const;

    // ---- Pointers ----
    // `touch` pointers enter on press and leave after release; others (the mouse) hover.
    void PointerDown(int pointerId, const Vector2& position, bool touch);
    void PointerMove(int pointerId, const Vector2& position, bool touch);
    void PointerUp(int pointerId, const Vector2& position, bool touch);
    // Ends a press without a click (a cancelled touch).
    void PointerCancel(int pointerId);
    // Wheel steps with the pointer at `position`: to the nearest scroll handler at or above what is there.
    void PointerScroll(int pointerId, const Vector2& position, const Vector2& delta);
    // The state of a pointer now, or nullptr when it has none.
    const PointerEventData* pointer(int pointerId) const;

    // A press and release at one point with the script pointer; the object that took the press (empty when
    // nothing did).
    Handle<SceneObject> Tap(const Vector2& screenPoint);
    // Press at `from`, `steps` moves along the straight line to `to` (at least one), release at `to`.
    void DragPath(const Vector2& from, const Vector2& to, int steps);

    // Hands on this frame's input events (Input::events) one by one in the order they happened: touches and
    // the mouse as pointers, the wheel as scroll events, keys and text as below. Run by the input phase.
    void ProcessInput();
    // A key down (pressed or repeated): Tab moves the selection to the next control, Shift+Tab to the
    // previous one; Return and the keypad's Enter submit the selection; the arrows move it; then the key goes
    // to the key handlers of what was selected when it came.
    void KeyDown(KeyCode key, bool repeat = false);
    // Typed text to the selected object's text handlers.
    void TextInput(const std::string& text);

    // ---- Keyboard ----
    // A move to the selected object's move handlers.
    void Move(MoveDirection direction);
    // A submit to the selected object's submit handlers.
    void Submit();
    // Selects the next interactable control in drawing order (the first when none is selected), or the
    // previous one; wraps round.
    void SelectNext(bool backwards = false);

    // ---- Selection ----
    Handle<SceneObject> currentSelectedGameObject() const { return selected_; }
    // Sends deselect to the old selection and select to the new one; nothing when it does not change, or
    // while a change is being made.
    void SetSelectedGameObject(const Handle<SceneObject>& object);

    // The nearest object at or above `object` with an enabled component that is a `T`.
    template <class T>
    static Handle<SceneObject> GetEventHandler(const Handle<SceneObject>& object) {
        for (SceneObject* o = object.Get(); o;) {
            for (const auto& c : o->GetComponents<Component>()) {
                if (c->isActiveAndEnabled() && dynamic_cast<T*>(c.Get()))
                    return o->GetHandle();
            }
            Transform* parent = o->transform().parent().Get();
            o = parent ? &parent->sceneObject() : nullptr;
        }
        return {};
    }
    // Calls `f(handler)` on every enabled component of `object` that is a `T`; whether any was called. An
    // exception from a handler is written to the log and the others still run.
    template <class T, class F>
    static bool Execute(const Handle<SceneObject>& object, F&& f) {
        SceneObject* o = object.Get();
        if (!o)
            return false;
        bool any = false;
        for (const auto& c : o->GetComponents<Component>()) {
            if (!c || !c->isActiveAndEnabled())
                continue;
            if (T* handler = dynamic_cast<T*>(c.Get())) {
                any = true;
                Guard(*c, [&] { f(*handler); });
            }
        }
        return any;
    }

private:
    EventSystem() = default;
    template <class F>
    static void Guard(const Component& c, F&& f);
    static void LogFailure(const Component& c, const char* what);

    struct Pointer {
        PointerEventData data;
        bool pressed = false;
    };
    Pointer& Get(int pointerId);
    void UpdateHover(PointerEventData& data, const Handle<SceneObject>& target);
    // The pointer is at `position` now: its delta, what lies under it and what it hovers follow.
    void MoveTo(PointerEventData& data, const Vector2& position);
    void UpdateDrag(Pointer& p);
    void ReleasePress(Pointer& p, bool allowClick);

    int pixelDragThreshold_ = 10;
    std::map<int, Pointer> pointers_;
    Handle<SceneObject> selected_;
    bool selecting_ = false;
};

template <class F>
void EventSystem::Guard(const Component& c, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        LogFailure(c, e.what());
    } catch (...) {
        LogFailure(c, "unknown failure");
    }
}

}  // namespace Engine
