/*
 * Shows a handle while either of two flags holds: pointer inside the image, or button down. The
 * event methods set the flags and toggle the handle, and OnUpdate moves it within the corners read
 * at start.
 */
#include "viewer/controls/MouseOverHandle.h"

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"

namespace Tavrisk {

using Engine::Mathf;

void MouseOverHandle::OnStart() {
    imageTransform = transform().GetHandle<Engine::RectTransform>();
    if (imageTransform)
        imageCorners = imageTransform->GetWorldCorners();
}

void MouseOverHandle::ShowHandle(bool shown) {
    if (m_HandleRect)
        m_HandleRect->sceneObject().SetActive(shown);
}

void MouseOverHandle::OnPointerDown(Engine::PointerEventData&) {
    buttonDown = true;
    ShowHandle(true);
}

void MouseOverHandle::OnPointerUp(Engine::PointerEventData&) {
    buttonDown = false;
    // A release over the image keeps the handle, since hovering alone is enough to show it.
    if (!insideImage)
        ShowHandle(false);
}

void MouseOverHandle::OnPointerEnter(Engine::PointerEventData&) {
    insideImage = true;
    ShowHandle(true);
}

void MouseOverHandle::OnPointerExit(Engine::PointerEventData&) {
    insideImage = false;
    if (!buttonDown)
        ShowHandle(false);
}

void MouseOverHandle::OnUpdate() {
    if (!(insideImage || buttonDown) || !m_HandleRect)
        return;
    const Engine::Vector2 pointer = Engine::Input::mousePosition();
    // Opposite corners bound the clamp: with x from 100 to 300, a pointer at 350 leaves the handle
    // at 300.
    const Engine::Vector3& low = imageCorners[0];
    const Engine::Vector3& high = imageCorners[2];
    m_HandleRect->SetPosition(Engine::Vector3(Mathf::Clamp(pointer.x, low.x, high.x),
                                              Mathf::Clamp(pointer.y, low.y, high.y), 0.0f));
}

}  // namespace Tavrisk
