// RectTransformUtility: conversions between screen points and rectangles.
//
// Screen points are in pixels from the lower-left corner. With no camera (a screen-space overlay canvas) a
// screen point is the world ray through (x, y) along +z; with a camera it is the camera's ray through the
// point. Main thread only.
#pragma once

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/ui/EventCamera.h"

namespace Engine {

class RectTransform;

class RectTransformUtility {
public:
    // The point where the screen point's ray meets the rectangle's plane, in the rectangle's local space (x,
    // y relative to its pivot). False, with `localPoint` untouched, when the ray runs parallel to the plane
    // or meets it behind the ray's origin.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, const Vector2& screenPoint,
                                                   const EventCamera* camera, Vector2& localPoint);
    // The same point in world space.
    static bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, const Vector2& screenPoint,
                                                   const EventCamera* camera, Vector3& worldPoint);
    // True when the point lies inside the rectangle (edges included).
    static bool RectangleContainsScreenPoint(const RectTransform& rect, const Vector2& screenPoint,
                                             const EventCamera* camera = nullptr);
    // A world point's screen position: (x, y) itself with no camera.
    static Vector2 WorldToScreenPoint(const EventCamera* camera, const Vector3& worldPoint);

    // Mirrors the rectangle's layout on one axis (pivot, anchors and anchored position; with `recursive`
    // its children's too), or swaps its axes.
    static void FlipLayoutOnAxis(RectTransform& rect, int axis, bool keepPositioning, bool recursive);
    static void FlipLayoutAxes(RectTransform& rect, bool keepPositioning, bool recursive);
};

}  // namespace Engine
