/*
 * Derives a control's look from four flags and keeps them up to date from event-system callbacks.
 * The pointer and selection handlers write the flags, and currentSelectionState() works the state
 * out anew on each call, so there is no stored state to refresh. The selection itself lives in the
 * event system; hasSelection_ mirrors it through OnSelect and OnDeselect.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace Engine {

void Selectable::SetInteractable(bool on) {
    interactable_ = on;
    // The comparison leaves the selection alone when it belongs to another object.
    if (!on && EventSystem::current().currentSelectedGameObject() == sceneObject().GetHandle())
        EventSystem::current().SetSelectedGameObject({});
}

bool Selectable::IsInteractable() const {
    return interactable_ && isActiveAndEnabled() && CanvasGroup::AllowsInteraction(transform());
}

Selectable::SelectionState Selectable::currentSelectionState() const {
    // The order of the tests is the priority: a control that is held, selected and hovered reports
    // Pressed, and Disabled wins over all three.
    if (!IsInteractable())
        return SelectionState::Disabled;
    if (pointerDown_)
        return SelectionState::Pressed;
    if (hasSelection_)
        return SelectionState::Selected;
    if (pointerInside_)
        return SelectionState::Highlighted;
    return SelectionState::Normal;
}

RectTransform* Selectable::rectTransform() const {
    return dynamic_cast<RectTransform*>(&transform());
}

Vector2 Selectable::ScreenPoint(const Vector2& normalized) const {
    const RectTransform* rt = rectTransform();
    if (!rt)
        return RectTransformUtility::WorldToScreenPoint(nullptr, transform().position());
    const Rect r = rt->rect();
    const Vector2 local = Rect::NormalizedToPoint(r, normalized);
    const Vector3 world = rt->TransformPoint(Vector3(local.x, local.y, 0.0f));
    // The camera of the canvas the control is drawn on.
    const EventCamera* camera = nullptr;
    // The walk goes on to the top of the hierarchy, so the outermost canvas found decides. Without
    // any canvas the camera stays null.
    for (Transform* t = &transform(); t; t = t->parent().Get()) {
        if (Handle<Canvas> c = t->sceneObject().GetComponent<Canvas>())
            camera = c->rootCanvas()->eventCamera();
    }
    return RectTransformUtility::WorldToScreenPoint(camera, world);
}

bool Selectable::Click() {
    // The handle is taken before the tap, so nothing of this object is read after the handlers
    // have run.
    const Handle<SceneObject> self = sceneObject().GetHandle();
    return EventSystem::current().Tap(ScreenPoint()) == self;
}

void Selectable::Drag(const Vector2& from, const Vector2& to, int steps) {
    EventSystem::current().DragPath(from, to, steps);
}

bool Selectable::MayPress(const PointerEventData& eventData) const {
    return eventData.button == PointerEventData::InputButton::Left && IsInteractable();
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left)
        return;
    // A press on a non-interactable control is still recorded below but does not select it.
    if (IsInteractable())
        EventSystem::current().SetSelectedGameObject(sceneObject().GetHandle());
    pointerDown_ = true;
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
    if (eventData.button == PointerEventData::InputButton::Left)
        pointerDown_ = false;
}

void Selectable::OnPointerEnter(PointerEventData& eventData) {
    (void)eventData;
    pointerInside_ = true;
}

void Selectable::OnPointerExit(PointerEventData& eventData) {
    (void)eventData;
    pointerInside_ = false;
}

void Selectable::OnSelect(BaseEventData& eventData) {
    (void)eventData;
    hasSelection_ = true;
}

void Selectable::OnDeselect(BaseEventData& eventData) {
    (void)eventData;
    hasSelection_ = false;
}

// Clearing the flags lets a control that is enabled again start without an old press or hover.
void Selectable::OnDisable() {
    pointerInside_ = false;
    pointerDown_ = false;
    hasSelection_ = false;
    if (EventSystem::current().currentSelectedGameObject() == sceneObject().GetHandle())
        EventSystem::current().SetSelectedGameObject({});
}

}  // namespace Engine
