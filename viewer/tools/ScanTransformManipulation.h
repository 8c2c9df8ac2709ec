// ScanTransformManipulation: a drag target over the 3D view: one finger orbits the volume (about the
// world's down axis by "Mouse X", then its right axis by "Mouse Y", `rotationSpeed` degrees per unit, about
// the volume's own position), two fingers zoom the camera along its forward axis by the change of their
// distance over `zoomSensitivity` (changes below `zoomThreshold` pixels are ignored; the camera stays
// between z = -2 and z = 0). The reset action and a newly active volume put the camera back at
// (0, 0, `startingDistance`) and the volume upright: the action's reset slides over `animationTime`
// following `resetAnimationCurve` while this object is active, a new volume's is immediate.
//
// It does nothing while a slice view is the active view. A mouse drag with no finger on the screen orbits
// as one finger does (the window turns Ctrl + wheel into a two-finger pinch), so mouse and touch drive the
// same gestures. Main thread only.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/input/InputAction.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Vector3.h"
#include "engine/ui/EventSystem.h"

namespace Engine {
class Camera;
class Transform;
}  // namespace Engine

namespace Tavrisk {

class ScanTransformManipulation : public Engine::Component,
                                  public Engine::IBeginDragHandler,
                                  public Engine::IDragHandler {
public:
    // ---- Scene values ----
    Engine::Handle<Engine::Camera> mainCamera;
    Engine::Handle<Engine::Transform> scanTarget;
    std::shared_ptr<Engine::InputAction> resetViewAction = std::make_shared<Engine::InputAction>("ResetView");
    float rotationSpeed = 0.01f;  // 0 to 1
    float startingDistance = -2.0f;
    float zoomThreshold = 2.0f;      // 0 to 5
    float zoomSensitivity = 250.0f;  // 0 to 500
    Engine::AnimationCurve resetAnimationCurve = Engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
    float animationTime = 0.25f;

    // The reset action's listener.
    void ResetObjectView(const Engine::InputAction::CallbackContext& context);
    // Puts the camera at `position` and the volume at the rotation of the Euler angles `rotation` at once.
    void ResetView(const Engine::Vector3& rotation, const Engine::Vector3& position);
    void TrackActiveChanged(bool newScan);

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void OnBeginDrag(Engine::PointerEventData& eventData) override;
    void OnDrag(Engine::PointerEventData& eventData) override;

private:
    Engine::Routine AnimatedReset(Engine::Vector3 rotation, Engine::Vector3 position, float duration);
    void Orbit();
    void Zoom(float distance);

    float _distanceToTarget = -2.0f;
    float _previousTouchDistance = 0.0f;
    Engine::ListenerToken resetListener_, activeListener_;
};

}  // namespace Tavrisk
