/*
 * Moves a floating window by the point at which it was pressed. The press stores that point in the
 * window's own space and sets `DownOnDrag`; each drag event then places the window from the
 * current pointer less that offset, and the release clears the flag. Without a parent rectangle a
 * drag does nothing.
 */
#include "viewer/controls/SimpleWindow.h"

#include "engine/core/SceneObject.h"
#include "engine/math/Mathf.h"
#include "engine/ui/RectTransformUtility.h"

namespace Tavrisk {

using Engine::Mathf;
using Engine::RectTransformUtility;
using Engine::Vector2;
using Engine::Vector3;

void SimpleWindow::OnCreate() {
    DownOnDrag = false;
    windowRectTransform = transform().GetHandle<Engine::RectTransform>();
    // Taken once, at creation: a window given another parent later is still clamped to and placed
    // against this one.
    if (auto parent = transform().parent())
        parentRectTransform = parent.As<Engine::RectTransform>();
}

void SimpleWindow::DisplayContent(bool visible) {
    if (windowContent)
        windowContent->SetActive(visible);
}

void SimpleWindow::OnPointerDown(Engine::PointerEventData& eventData) {
    transform().SetAsLastSibling();
    if (!dragRectTransform || !windowRectTransform)
        return;
    const Engine::EventCamera* camera = eventData.pressEventCamera();
    if (!RectTransformUtility::RectangleContainsScreenPoint(*dragRectTransform, eventData.position, camera))
        return;
    Vector2 local;
    if (RectTransformUtility::ScreenPointToLocalPointInRectangle(*windowRectTransform, eventData.position,
                                                                 camera, local)) {
        DownOnDrag = true;
        pointerOffset = local;
    }
}

void SimpleWindow::OnPointerUp(Engine::PointerEventData&) {
    DownOnDrag = false;
}

void SimpleWindow::OnDrag(Engine::PointerEventData& eventData) {
    if (!DownOnDrag || !parentRectTransform || !windowRectTransform)
        return;
    const auto corners = parentRectTransform->GetWorldCorners();
    // Corners 0 and 2 are the lower left and the upper right, so together they give the limits of
    // both axes.
    const Vector2 pointer(Mathf::Clamp(eventData.position.x, corners[0].x, corners[2].x),
                          Mathf::Clamp(eventData.position.y, corners[0].y, corners[2].y));
    Vector2 local;
    if (RectTransformUtility::ScreenPointToLocalPointInRectangle(*parentRectTransform, pointer,
                                                                 eventData.pressEventCamera(), local)) {
        // The offset is in the window's own units; a window shown scaled down moves by its scaled offset.
        const Engine::Vector3 scale = windowRectTransform->localScale();
        // A pointer at (300, 200) in the parent, an offset of (40, 20) and a scale of 0.5 place
        // the window at (280, 190).
        const Vector2 p = local - Vector2(pointerOffset.x * scale.x, pointerOffset.y * scale.y);
        windowRectTransform->SetLocalPosition(Vector3(p.x, p.y, 0.0f));
    }
}

}  // namespace Tavrisk
