// EventCamera: what the UI needs of a camera to map between screen points and the world: a world point's
// screen position and the ray through a screen point. The scene's Camera implements it; canvases drawn by a
// camera hold one, and with none (a screen-space overlay canvas) screen points are world points in the plane
// z = 0.
//
// Screen points are in pixels, (0, 0) at the lower-left corner, y up. Main thread only.
#pragma once

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace Engine {

class EventCamera {
public:
    struct Ray {
        Vector3 origin;
        Vector3 direction;  // need not be of unit length
    };

    virtual ~EventCamera() = default;

    // x and y in screen pixels; z the distance in front of the camera.
    virtual Vector3 WorldToScreenPoint(const Vector3& world) const = 0;
    virtual Ray ScreenPointToRay(const Vector2& screen) const = 0;
};

}  // namespace Engine
