/*
 * Routes pointer, key and text input to handler components on UI objects and keeps the selection.
 * Input arrives through ProcessInput or direct calls, and each pointer id owns an entry in
 * pointers_ that carries its position, hover chain, press and drag from one call to the next.
 * Pointer positions are hit-tested against the canvases, the result drives enter and exit, and the
 * press and drag steps then pick their receivers with GetEventHandler and reach them through
 * Execute. A touch's entry is erased at its up or cancel, while the mouse's survives an up. Key
 * and text events go to selected_ instead of a hit.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "engine/async/Dispatcher.h"
#include "engine/core/Log.h"
#include "engine/core/StaticState.h"
#include "engine/input/Input.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Selectable.h"

namespace Engine {
namespace {

// Hits of one canvas tree in drawing order (parents before children, siblings in order).
void CollectHits(Transform& t, bool parentAllows, const Vector2& point, const EventCamera* camera,
                 const Handle<Canvas>& canvas, std::vector<RaycastResult>& hits) {
    // An inactive object ends the walk here, so its whole subtree is left out.
    SceneObject& object = t.sceneObject();
    if (!object.activeInHierarchy())
        return;
    // Several groups on one object combine: one that does not block raycasts turns hits off, and
    // one that ignores its parents cuts the link to parentAllows. With parentAllows false, a group
    // that both blocks raycasts and ignores parents yields allows = true, so hits resume inside a
    // panel that is switched off.
    bool ownAllows = true;
    bool ignoreParents = false;
    for (const auto& group : object.GetComponents<CanvasGroup>()) {
        if (!group->isActiveAndEnabled())
            continue;
        ownAllows = ownAllows && group->blocksRaycasts();
        ignoreParents = ignoreParents || group->ignoreParentGroups();
    }
    const bool allows = ownAllows && (ignoreParents || parentAllows);
    // When hits are off only this object's own graphics are skipped. The children are still
    // walked, because a group further down may allow them again.
    if (allows) {
        for (const auto& graphic : object.GetComponents<Graphic>()) {
            if (graphic->isActiveAndEnabled() && graphic->raycastTarget() &&
                graphic->IsRaycastHit(point, camera)) {
                hits.push_back(RaycastResult{object.GetHandle(), graphic, canvas, point});
            }
        }
    }
    // What a mask clips away is not there to hit either (rows scrolled out of a viewport).
    if (const Handle<Mask> mask = object.GetComponent<Mask>(); mask && mask->isActiveAndEnabled()) {
        // The object's own graphics were tested before this point, so the return drops just its
        // descendants. A mask whose object has no enabled graphic clips nothing.
        const Handle<Graphic> shape = object.GetComponent<Graphic>();
        if (shape && shape->isActiveAndEnabled() && !shape->IsRaycastHit(point, camera))
            return;
    }
    for (int i = 0; i < t.childCount(); ++i) {
        if (Transform* child = t.GetChild(i).Get())
            CollectHits(*child, allows, point, camera, canvas, hits);
    }
}

// The target comes first and its root last; an empty target gives an empty chain. UpdateHover
// sends enter and exit in this order, from the deepest object outwards.
std::vector<Handle<SceneObject>> Chain(const Handle<SceneObject>& target) {
    std::vector<Handle<SceneObject>> chain;
    for (SceneObject* o = target.Get(); o;) {
        chain.push_back(o->GetHandle());
        Transform* parent = o->transform().parent().Get();
        o = parent ? &parent->sceneObject() : nullptr;
    }
    return chain;
}

bool Contains(const std::vector<Handle<SceneObject>>& list, const Handle<SceneObject>& h) {
    return std::find(list.begin(), list.end(), h) != list.end();
}

}  // namespace

// The result is nullptr when the pointer hit nothing, not only when the canvas has no camera.
EventCamera* PointerEventData::enterEventCamera() const {
    return pointerCurrentRaycast.canvas ? pointerCurrentRaycast.canvas->eventCamera() : nullptr;
}

EventCamera* PointerEventData::pressEventCamera() const {
    return pointerPressRaycast.canvas ? pointerPressRaycast.canvas->eventCamera() : nullptr;
}

EventSystem& EventSystem::current() {
    // The initialiser runs once, so the reset callback is registered once however often this is
    // called. The reset drops pointers and selection silently: no exit, up or deselect goes out.
    static EventSystem* instance = [] {
        static EventSystem system;
        StaticState::Register([] {
            system.pointers_.clear();
            system.selected_ = {};
            system.selecting_ = false;
            system.pixelDragThreshold_ = 10;
        });
        return &system;
    }();
    return *instance;
}

void EventSystem::LogFailure(const Component& c, const char* what) {
    Log::Write(std::string("Exception in a pointer event handler of \"") + c.name() + "\": " + what);
}

std::vector<RaycastResult> EventSystem::RaycastAll(const Vector2& screenPoint) const {
    assert(Dispatcher::IsMainThread());
    std::vector<RaycastResult> all;
    for (const auto& canvas : Canvas::All()) {
        // Nested canvases are reached through their root's tree, so they are skipped here; walking
        // them again would report their hits twice. Their hits carry the root canvas and its
        // camera.
        if (!canvas->isRootCanvas())
            continue;
        std::vector<RaycastResult> hits;
        CollectHits(canvas->transform(), true, screenPoint, canvas->eventCamera(), canvas, hits);
        // CollectHits lists in drawing order, so each canvas is appended reversed: A, B, C drawn
        // in that order come out as C, B, A, and the front of the list is the topmost hit.
        all.insert(all.end(), hits.rbegin(), hits.rend());
    }
    return all;
}

RaycastResult EventSystem::Raycast(const Vector2& screenPoint) const {
    std::vector<RaycastResult> all = RaycastAll(screenPoint);
    return all.empty() ? RaycastResult{} : all.front();
}

// Creates the entry on first use, whereas pointer() only looks. References into the map stay valid
// while other pointers are added, but not once this one is erased.
EventSystem::Pointer& EventSystem::Get(int pointerId) {
    Pointer& p = pointers_[pointerId];
    p.data.pointerId = pointerId;
    return p;
}

const PointerEventData* EventSystem::pointer(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : &it->second.data;
}

void EventSystem::UpdateHover(PointerEventData& data, const Handle<SceneObject>& target) {
    // Two empty targets count as no change. An equal handle whose object has died goes on, so that
    // the chain is rebuilt.
    if (target == data.pointerEnter && (!target || target.IsAlive()))
        return;
    std::vector<Handle<SceneObject>> next = Chain(target);
    // Both the old chain and the new state are fixed before any event goes out, so handlers
    // already see the new pointerEnter and hovered. Objects in both chains get nothing: moving
    // from button A to button B in one panel sends exit to A and enter to B, and the panel stays
    // entered.
    const std::vector<Handle<SceneObject>> previous = data.hovered;
    data.pointerEnter = target;
    data.hovered = next;
    for (const auto& h : previous) {
        if (!Contains(next, h))
            Execute<IPointerExitHandler>(h, [&](IPointerExitHandler& x) { x.OnPointerExit(data); });
    }
    for (const auto& h : next) {
        if (!Contains(previous, h))
            Execute<IPointerEnterHandler>(h, [&](IPointerEnterHandler& x) { x.OnPointerEnter(data); });
    }
}

void EventSystem::PointerDown(int pointerId, const Vector2& position, bool touch) {
    assert(Dispatcher::IsMainThread());
    Pointer& p = Get(pointerId);
    // A second down without an up closes the first press, with up and end drag but no click,
    // before its state is overwritten.
    if (p.pressed)
        ReleasePress(p, false);
    PointerEventData& data = p.data;
    data.delta = position - data.position;
    data.position = position;
    data.pressPosition = position;
    data.pointerCurrentRaycast = Raycast(position);
    data.pointerPressRaycast = data.pointerCurrentRaycast;
    const Handle<SceneObject> over = data.pointerCurrentRaycast.gameObject;
    (void)touch;  // a touch enters here; the mouse already hovers
    UpdateHover(data, over);

    // A press elsewhere than the selection drops it; a selectable pressed selects itself.
    if (!(GetEventHandler<ISelectHandler>(over) == selected_))
        SetSelectedGameObject({});

    // The press state is reset before the down handlers run, and useDragThreshold is switched back
    // on for each press. A drag handler that wants to start at once therefore has to turn it off
    // again every time, for example in OnInitializePotentialDrag.
    p.pressed = true;
    data.eligibleForClick = true;
    data.dragging = false;
    data.useDragThreshold = true;
    data.used = false;
    // The nearest down handler takes the press; an object that only handles clicks takes it when
    // there is none at or above the target. pointerPress is filled in after OnPointerDown has run.
    Handle<SceneObject> press = GetEventHandler<IPointerDownHandler>(over);
    if (press)
        Execute<IPointerDownHandler>(press, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    else
        press = GetEventHandler<IPointerClickHandler>(over);
    data.pointerPress = press;
    data.pointerDrag = GetEventHandler<IDragHandler>(over);
    if (data.pointerDrag) {
        Execute<IInitializePotentialDragHandler>(
            data.pointerDrag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
    }
}

void EventSystem::UpdateDrag(Pointer& p) {
    PointerEventData& data = p.data;
    if (!p.pressed || !data.pointerDrag)
        return;
    // Lengths are compared squared, which saves a root. With a threshold of 10 a move of (6, 7)
    // gives 85 < 100 and waits, while (6, 8) gives 100 and starts the drag. The distance is taken
    // from the press point, so slow moves add up.
    if (!data.dragging) {
        const float threshold = static_cast<float>(pixelDragThreshold_);
        if (data.useDragThreshold &&
            (data.position - data.pressPosition).sqrMagnitude() < threshold * threshold)
            return;
        // OnBeginDrag still sees dragging as false; the first OnDrag follows within the same move.
        Execute<IBeginDragHandler>(data.pointerDrag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
        data.dragging = true;
    }
    // A drag handled elsewhere than the press takes the press away: no click at the release.
    if (data.pointerPress && !(data.pointerPress == data.pointerDrag)) {
        // Emptying pointerPress keeps this step from repeating on the next move and ReleasePress
        // from sending a second up. When press and drag are the same object the press is kept, so
        // a release over it still clicks after a drag.
        Execute<IPointerUpHandler>(data.pointerPress, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
        data.eligibleForClick = false;
        data.pointerPress = {};
    }
    Execute<IDragHandler>(data.pointerDrag, [&](IDragHandler& h) { h.OnDrag(data); });
}

void EventSystem::PointerMove(int pointerId, const Vector2& position, bool touch) {
    assert(Dispatcher::IsMainThread());
    // A finger has no hover, so a touch move without a preceding down must not create an entry.
    if (touch && !pointers_.contains(pointerId))
        return;
    Pointer& p = Get(pointerId);
    MoveTo(p.data, position);
    UpdateDrag(p);
}

// Shared by moves and scrolls. It leaves drags alone, which PointerMove advances itself through
// UpdateDrag.
void EventSystem::MoveTo(PointerEventData& data, const Vector2& position) {
    data.delta = position - data.position;
    data.position = position;
    data.pointerCurrentRaycast = Raycast(position);
    UpdateHover(data, data.pointerCurrentRaycast.gameObject);
}

void EventSystem::ReleasePress(Pointer& p, bool allowClick) {
    PointerEventData& data = p.data;
    // The receivers and flags are copied first because each handler gets data by reference and may
    // change it. The order is up, click, end drag; the fields are cleared last, so all three still
    // see the press and drag they belong to.
    const Handle<SceneObject> press = data.pointerPress;
    const Handle<SceneObject> drag = data.pointerDrag;
    const bool wasDragging = data.dragging;
    const bool eligible = data.eligibleForClick && allowClick;
    p.pressed = false;
    if (press)
        Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    // The click handler is looked up from what lies under the pointer at release. Sliding off the
    // pressed object gives a different handler, or none, and so no click.
    const Handle<SceneObject> clickHandler =
        GetEventHandler<IPointerClickHandler>(data.pointerCurrentRaycast.gameObject);
    if (eligible && press && press == clickHandler) {
        ++data.clickCount;
        Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    }
    if (drag && wasDragging)
        Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(data); });
    data.pointerPress = {};
    data.pointerDrag = {};
    data.dragging = false;
    data.eligibleForClick = false;
}

void EventSystem::PointerUp(int pointerId, const Vector2& position, bool touch) {
    assert(Dispatcher::IsMainThread());
    auto it = pointers_.find(pointerId);
    // Without a press, a mouse release still counts as a move and refreshes hover, while a touch
    // release is ignored.
    if (it == pointers_.end() || !it->second.pressed) {
        if (!touch)
            PointerMove(pointerId, position, false);
        return;
    }
    // A release at a new place is first played as a move, so a drag gets its last step before it
    // ends.
    if (!(position == it->second.data.position))
        PointerMove(pointerId, position, touch);
    Pointer& p = Get(pointerId);
    // The hit test is repeated even at an unchanged position, since the interface may have changed
    // since the last event and the click depends on it.
    p.data.pointerCurrentRaycast = Raycast(position);
    ReleasePress(p, true);
    if (touch) {
        // A lifted finger hovers nothing: exit goes to its whole chain after up and click, and
        // then the entry is dropped.
        UpdateHover(p.data, {});
        pointers_.erase(pointerId);
    }
}

void EventSystem::PointerCancel(int pointerId) {
    assert(Dispatcher::IsMainThread());
    auto it = pointers_.find(pointerId);
    if (it == pointers_.end())
        return;
    // Up and end drag are still sent, so controls get to leave their pressed or dragging state.
    ReleasePress(it->second, false);
    UpdateHover(Get(pointerId).data, {});
    pointers_.erase(pointerId);
}

void EventSystem::PointerScroll(int pointerId, const Vector2& position, const Vector2& delta) {
    assert(Dispatcher::IsMainThread());
    PointerEventData& data = Get(pointerId).data;
    MoveTo(data, position);
    const Handle<SceneObject> handler =
        GetEventHandler<IScrollHandler>(data.pointerCurrentRaycast.gameObject);
    // Set after MoveTo and cleared after the event, so that enter, exit and later events of this
    // pointer carry no wheel steps.
    data.scrollDelta = delta;
    Execute<IScrollHandler>(handler, [&](IScrollHandler& h) { h.OnScroll(data); });
    data.scrollDelta = Vector2::zero;
}

Handle<SceneObject> EventSystem::Tap(const Vector2& screenPoint) {
    PointerDown(kScriptPointerId, screenPoint, true);
    const PointerEventData* data = pointer(kScriptPointerId);
    // Read before the release, because PointerUp erases a touch pointer's entry.
    const Handle<SceneObject> pressed = data ? data->pointerPress : Handle<SceneObject>{};
    PointerUp(kScriptPointerId, screenPoint, true);
    return pressed;
}

void EventSystem::DragPath(const Vector2& from, const Vector2& to, int steps) {
    steps = std::max(1, steps);
    PointerDown(kScriptPointerId, from, true);
    // From (0, 0) to (100, 0) in 4 steps the moves land on 25, 50, 75 and 100. The last is at
    // `to`, so drag handlers see the end point before the release.
    for (int i = 1; i <= steps; ++i)
        PointerMove(kScriptPointerId, Vector2::LerpUnclamped(from, to, static_cast<float>(i) / steps), true);
    PointerUp(kScriptPointerId, to, true);
}

void EventSystem::Move(MoveDirection direction) {
    AxisEventData data;
    data.moveDir = direction;
    Execute<IMoveHandler>(selected_, [&](IMoveHandler& h) { h.OnMove(data); });
}

void EventSystem::Submit() {
    BaseEventData data;
    Execute<ISubmitHandler>(selected_, [&](ISubmitHandler& h) { h.OnSubmit(data); });
}

void EventSystem::SelectNext(bool backwards) {
    const std::vector<Selectable*> all = Selectable::AllInteractable();
    if (all.empty())
        return;
    const auto count = static_cast<std::ptrdiff_t>(all.size());
    // Stays -1 when nothing is selected or the selection is not interactable; the search then
    // starts at the first control, or at the last when going backwards.
    std::ptrdiff_t index = -1;
    for (std::ptrdiff_t i = 0; i < count; ++i) {
        if (all[static_cast<std::size_t>(i)]->sceneObject().GetHandle() == selected_)
            index = i;
    }
    std::ptrdiff_t next = 0;
    if (index < 0)
        next = backwards ? count - 1 : 0;
    else
        next = ((index + (backwards ? -1 : 1)) % count + count) % count;
    SetSelectedGameObject(all[static_cast<std::size_t>(next)]->sceneObject().GetHandle());
}

void EventSystem::KeyDown(KeyCode key, bool repeat) {
    assert(Dispatcher::IsMainThread());
    // Taken before Tab can move the selection, so the Tab key itself reaches the control being
    // left and not the one just entered.
    const Handle<SceneObject> target = selected_;
    static constexpr std::pair<KeyCode, MoveDirection> kArrows[] = {
        {KeyCode::LeftArrow, MoveDirection::Left},
        {KeyCode::UpArrow, MoveDirection::Up},
        {KeyCode::RightArrow, MoveDirection::Right},
        {KeyCode::DownArrow, MoveDirection::Down}};
    if (key == KeyCode::Tab)
        SelectNext(Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift));
    else if (key == KeyCode::Return || key == KeyCode::KeypadEnter)
        Submit();
    for (const auto& [arrow, direction] : kArrows) {
        if (key == arrow)
            Move(direction);
    }
    // Tab, Enter and the arrows are passed on as well, after their own action. A repeat acts like
    // a first press, so a held Tab keeps stepping.
    KeyEventData data;
    data.key = key;
    data.repeat = repeat;
    Execute<IKeyDownHandler>(target, [&](IKeyDownHandler& h) { h.OnKeyDown(data); });
}

void EventSystem::TextInput(const std::string& text) {
    assert(Dispatcher::IsMainThread());
    Execute<ITextInputHandler>(selected_, [&](ITextInputHandler& h) { h.OnTextInput(text); });
}

void EventSystem::ProcessInput() {
    assert(Dispatcher::IsMainThread());
    using Kind = InputEvent::Kind;
    // A copy: handlers may script input for the next frame.
    const std::vector<InputEvent> events = Input::events();
    for (const InputEvent& e : events) {
        switch (e.kind) {
            case Kind::TouchBegan:
                PointerDown(e.id, e.position, true);
                break;
            case Kind::TouchMoved:
                PointerMove(e.id, e.position, true);
                break;
            case Kind::TouchEnded:
                PointerUp(e.id, e.position, true);
                break;
            case Kind::TouchCanceled:
                PointerCancel(e.id);
                break;
            case Kind::MouseMoved:
                PointerMove(kMousePointerId, e.position, false);
                break;
            case Kind::MouseDown:
                // For mouse buttons e.id is the button, not a pointer; buttons other than 0
                // produce no pointer events.
                if (e.id == 0)
                    PointerDown(kMousePointerId, e.position, false);
                break;
            case Kind::MouseUp:
                if (e.id == 0)
                    PointerUp(kMousePointerId, e.position, false);
                break;
            case Kind::Scroll:
                PointerScroll(kMousePointerId, e.position, e.delta);
                break;
            case Kind::KeyDown:
                KeyDown(e.key, e.repeat);
                break;
            case Kind::KeyUp:
                break;
            case Kind::Text:
                TextInput(e.text);
                break;
        }
    }
}

void EventSystem::SetSelectedGameObject(const Handle<SceneObject>& object) {
    assert(Dispatcher::IsMainThread());
    // selecting_ makes calls from inside OnDeselect or OnSelect do nothing, which stops two
    // controls from passing the selection back and forth without end. An equal handle to a dead
    // object still goes through.
    if (selecting_ || (object == selected_ && (!object || object.IsAlive())))
        return;
    selecting_ = true;
    const Handle<SceneObject> previous = selected_;
    BaseEventData data;
    // During OnDeselect selected_ is still the old object, during OnSelect already the new one.
    // Exceptions from handlers are caught in Guard, so they do not leave selecting_ set.
    Execute<IDeselectHandler>(previous, [&](IDeselectHandler& h) { h.OnDeselect(data); });
    selected_ = object;
    Execute<ISelectHandler>(object, [&](ISelectHandler& h) { h.OnSelect(data); });
    selecting_ = false;
}

}  // namespace Engine
