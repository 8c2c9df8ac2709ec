/*
 * Turns the first transform by the two mouse axes and then copies its local rotation to the
 * others, which makes the first one the reference for the set.
 */
#include "viewer/tools/RotationPlane.h"

#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/math/Vector3.h"

namespace Tavrisk {

void RotationPlane::changeRotation(const Engine::Vector2&) {
    if (objTransform.empty() || !objTransform.front())
        return;
    Engine::Transform& first = *objTransform.front();
    // Turning about the transform's own position leaves it in place.
    const Engine::Vector3 pivot = first.position();
    first.RotateAround(pivot, Engine::Vector3::down, Engine::Input::GetAxis("Mouse X") * rotationSpeed);
    first.RotateAround(pivot, Engine::Vector3::right, Engine::Input::GetAxis("Mouse Y") * rotationSpeed);
    for (std::size_t i = 1; i < objTransform.size(); ++i)
        if (objTransform[i])
            objTransform[i]->SetLocalRotation(first.localRotation());
}

}  // namespace Tavrisk
