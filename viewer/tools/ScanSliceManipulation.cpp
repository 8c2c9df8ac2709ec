/*
 * Turns drag movement into scaled steps: the start of a drag stores a reference point, and each
 * later event sends the offset from it and then moves it on.
 */
#include "viewer/tools/ScanSliceManipulation.h"

#include "engine/input/Input.h"
#include "viewer/render/RenderViewSettings.h"

namespace Tavrisk {
namespace {

Engine::Vector2 FirstFinger(const Engine::PointerEventData& eventData) {
    const auto touches = Engine::Input::activeTouches();
    return touches.empty() ? eventData.position : touches.front().position;
}

}  // namespace

void ScanSliceManipulation::OnBeginDrag(Engine::PointerEventData& eventData) {
    if (RenderViewSettings::VolumeViewActive())
        return;
    _previousTouchDirection = FirstFinger(eventData);
}

void ScanSliceManipulation::OnDrag(Engine::PointerEventData& eventData) {
    if (RenderViewSettings::VolumeViewActive())
        return;
    const Engine::Vector2 q = FirstFinger(eventData);
    // At the default 250, a move of 50 pixels right since the last event gives (0.2, 0).
    const Engine::Vector2 step = (q - _previousTouchDirection) / swipeSensitivity;
    _previousTouchDirection = q;
    onSliceSwipe.Invoke(step);
}

}  // namespace Tavrisk
