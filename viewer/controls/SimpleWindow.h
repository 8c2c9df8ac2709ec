// SimpleWindow: a floating panel inside its parent. A press anywhere on it brings it to the front; a press
// on its drag area starts a move, and the drag keeps the pressed point under the pointer, the pointer held
// inside the parent's rectangle (a window scaled in its parent moves as drawn). Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector2.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace Engine {
class SceneObject;
}

namespace Tavrisk {

class SimpleWindow : public Engine::Component,
                     public Engine::IPointerDownHandler,
                     public Engine::IPointerUpHandler,
                     public Engine::IDragHandler {
public:
    // ---- Scene values ----
    Engine::Handle<Engine::RectTransform> dragRectTransform;
    Engine::Handle<Engine::SceneObject> windowContent;

    Engine::Handle<Engine::RectTransform> windowRectTransform;
    Engine::Handle<Engine::RectTransform> parentRectTransform;
    // The press point in the window's own space.
    Engine::Vector2 pointerOffset;
    bool DownOnDrag = false;

    // The content is shown exactly when `visible`.
    void DisplayContent(bool visible);

    void OnCreate() override;
    void OnPointerDown(Engine::PointerEventData& eventData) override;
    void OnPointerUp(Engine::PointerEventData& eventData) override;
    void OnDrag(Engine::PointerEventData& eventData) override;
};

}  // namespace Tavrisk
