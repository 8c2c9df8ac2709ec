// MouseOverHandle: shows a handle that follows the pointer over an image while the pointer hovers over it
// or presses it; a press that leaves the image keeps the handle following, held to the image's corners,
// until the release. Main thread only.
#pragma once

#include <array>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector3.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace Tavrisk {

class MouseOverHandle : public Engine::Component,
                        public Engine::IPointerDownHandler,
                        public Engine::IPointerUpHandler,
                        public Engine::IPointerEnterHandler,
                        public Engine::IPointerExitHandler {
public:
    // ---- Scene values ----
    Engine::Handle<Engine::RectTransform> m_HandleRect;

    Engine::Handle<Engine::RectTransform> imageTransform;
    // Bottom-left, top-left, top-right, bottom-right, in world space, taken at start.
    std::array<Engine::Vector3, 4> imageCorners{};
    bool insideImage = false;
    bool buttonDown = false;

    void OnStart() override;
    // Moves the handle to the pointer while it is inside or pressed.
    void OnUpdate() override;
    void OnPointerDown(Engine::PointerEventData& eventData) override;
    void OnPointerUp(Engine::PointerEventData& eventData) override;
    void OnPointerEnter(Engine::PointerEventData& eventData) override;
    void OnPointerExit(Engine::PointerEventData& eventData) override;

private:
    void ShowHandle(bool shown);
};

}  // namespace Tavrisk
