// RotationPlane: turns a set of transforms with the pointer's movement: the first about the world's down
// axis by "Mouse X" and about the world's right axis by "Mouse Y" (`rotationSpeed` degrees per unit), each
// about its own position; the others take its local rotation. Main thread only.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector2.h"

namespace Engine {
class Transform;
}

namespace Tavrisk {

class RotationPlane : public Engine::Component {
public:
    std::vector<Engine::Handle<Engine::Transform>> objTransform;
    float rotationSpeed = 1.0f;

    // Called by a control; `delta` is not used (the pointer axes are).
    void changeRotation(const Engine::Vector2& delta);
};

}  // namespace Tavrisk
