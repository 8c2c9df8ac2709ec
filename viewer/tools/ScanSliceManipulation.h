// ScanSliceManipulation: a drag target over the slice views that turns a one-finger drag into swipe steps:
// each drag event raises `onSliceSwipe` with the finger's movement since the previous event divided by
// `swipeSensitivity` (screen pixels per unit). It does nothing while the 3D view is the active view. With
// no finger on the screen (a mouse drag) the pointer's own position serves, so the mouse swipes too. Main
// thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector2.h"
#include "engine/ui/EventSystem.h"
#include "foundation/Events.h"

namespace Tavrisk {

class ScanSliceManipulation : public Engine::Component,
                              public Engine::IBeginDragHandler,
                              public Engine::IDragHandler {
public:
    // 0 to 1000.
    float swipeSensitivity = 250.0f;
    Vector2Event onSliceSwipe;

    void OnBeginDrag(Engine::PointerEventData& eventData) override;
    void OnDrag(Engine::PointerEventData& eventData) override;

private:
    Engine::Vector2 _previousTouchDirection;
};

}  // namespace Tavrisk
