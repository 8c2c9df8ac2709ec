// Crosshairs: the cross of one slice view, a horizontal and a vertical line (children of the cross object)
// that the linked slice moves place, and that the user turns by dragging one of the four arms: the arm
// pressed (the one the press lies furthest along) then points at the pointer.
//
// The cross turns in the plane of its canvas: directions are taken on the screen and applied about the
// cross's own z axis, which for an overlay canvas is setting its world right or up axis and for a canvas
// seen through a camera keeps the cross in the canvas. Each line must have at least one child, whose local
// position `UpdateCrosshairs` reads. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector2.h"
#include "engine/ui/EventSystem.h"

namespace Engine {
class RectTransform;
}

namespace Tavrisk {

class Crosshairs : public Engine::Component,
                   public Engine::IPointerDownHandler,
                   public Engine::IDragHandler,
                   public Engine::IEndDragHandler,
                   public Engine::IPointerUpHandler,
                   public Engine::IPointerEnterHandler,
                   public Engine::IPointerExitHandler {
public:
    enum class directions { right = 0, left = 1, up = 2, down = 3 };

    // ---- Scene values ----
    Engine::Handle<Engine::RectTransform> rightTransform;  // the horizontal line
    Engine::Handle<Engine::RectTransform> upTransform;     // the vertical line

    Engine::Vector2 currentPos{0.5f, 0.5f};
    bool isHolding = false;
    bool isHovering = false;
    directions face = directions::right;

    // ---- Operations ----
    void Hide();
    void Show();
    // The horizontal line to the height of the vertical line's first child, the vertical line to the
    // horizontal line's first child's x; remembers `newPos`.
    void UpdateCrosshairs(const Engine::Vector2& newPos);
    void UpdateAspectRatio() { UpdateCrosshairs(currentPos); }
    // The horizontal line to local y `newVal` x `magnified`.
    void UpdateH(float newVal, float magnified);
    // The vertical line to local x `newVal` x `magnified`.
    void UpdateV(float newVal, float magnified);
    // Upright in its canvas.
    void ResetCrosshairs();
    // Points the dragged arm at `pointer` (a screen point); `camera` maps the cross to the screen (none for
    // an overlay canvas).
    void RotateCrosshair(const Engine::Vector2& pointer, const Engine::EventCamera* camera);

    // ---- Pointer ----
    void OnPointerDown(Engine::PointerEventData& eventData) override;
    void OnDrag(Engine::PointerEventData& eventData) override;
    void OnEndDrag(Engine::PointerEventData& eventData) override;
    void OnPointerUp(Engine::PointerEventData& eventData) override;
    void OnPointerEnter(Engine::PointerEventData& eventData) override;
    void OnPointerExit(Engine::PointerEventData& eventData) override;

    void OnStart() override { currentPos = Engine::Vector2(0.5f, 0.5f); }

private:
    // From the cross to `pointer`, on the screen.
    Engine::Vector2 ToPointer(const Engine::Vector2& pointer, const Engine::EventCamera* camera) const;
};

}  // namespace Tavrisk
