/*
 * Routes drags on the volume view by finger count, to an orbit of the scan target or a zoom of the
 * camera, and puts both back to a starting pose on request. Zoom works on differences, so the
 * finger distance stored when a drag begins, and again by each zoom step, is what the next step is
 * measured against. Two listeners are added on creation, and their tokens are kept so that
 * destruction removes the same ones.
 */
#include "viewer/tools/ScanTransformManipulation.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/graphics/Camera.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "viewer/render/RenderViewSettings.h"
#include "viewer/volume/VolumeComponent.h"

namespace Tavrisk {

using Engine::Input;
using Engine::Quaternion;
using Engine::Vector3;

namespace {

// The camera stays between these, whatever the starting distance.
constexpr float kNearest = 0.0f;
// The default starting distance equals this bound, so from there a step that lowers z is refused.
constexpr float kFarthest = -2.0f;

// Needs at least two touches; both callers test for exactly two first.
float FingerDistance(const std::vector<Engine::Touch>& touches) {
    return Engine::Vector2::Distance(touches[0].position, touches[1].position);
}

}  // namespace

void ScanTransformManipulation::OnCreate() {
    if (resetViewAction) {
        resetViewAction->Enable();
        resetListener_ = resetViewAction->performed().AddListener(
            [this](const Engine::InputAction::CallbackContext& context) { ResetObjectView(context); });
    }
    activeListener_ =
        VolumeComponent::activeChanged().AddListener([this](bool on) { TrackActiveChanged(on); });
}

// Both listeners capture this component, so they must be gone before it is, or a later event would
// call into a destroyed object.
void ScanTransformManipulation::OnDestroy() {
    if (resetViewAction)
        resetViewAction->performed().RemoveListener(resetListener_);
    VolumeComponent::activeChanged().RemoveListener(activeListener_);
}

void ScanTransformManipulation::OnStart() {
    if (mainCamera)
        mainCamera->transform().SetPosition(Vector3(0, 0, startingDistance));
}

void ScanTransformManipulation::OnBeginDrag(Engine::PointerEventData&) {
    if (!RenderViewSettings::VolumeViewActive())
        return;
    const auto touches = Input::activeTouches();
    if (touches.size() == 2)
        _previousTouchDistance = FingerDistance(touches);
}

void ScanTransformManipulation::OnDrag(Engine::PointerEventData& eventData) {
    if (!RenderViewSettings::VolumeViewActive())
        return;
    const auto touches = Input::activeTouches();
    if (touches.size() == 2)
        Zoom(FingerDistance(touches));
    else if (touches.size() == 1 ||
             (touches.empty() && eventData.pointerId == Engine::EventSystem::kMousePointerId))
        Orbit();
}

void ScanTransformManipulation::Orbit() {
    if (!scanTarget)
        return;
    const Vector3 centre = scanTarget->position();
    scanTarget->RotateAround(centre, Vector3::down, Input::GetAxis("Mouse X") * rotationSpeed);
    scanTarget->RotateAround(centre, Vector3::right, Input::GetAxis("Mouse Y") * rotationSpeed);
}

void ScanTransformManipulation::Zoom(float distance) {
    const float change = distance - _previousTouchDistance;
    // The baseline moves before the threshold test, so small changes are dropped, not saved up: at
    // the default threshold of 2, three events of 1 pixel each give no zoom.
    _previousTouchDistance = distance;
    if (Engine::Mathf::Abs(change) < zoomThreshold || !mainCamera || zoomSensitivity == 0.0f)
        return;
    _distanceToTarget = change / zoomSensitivity;
    Engine::Transform& camera = mainCamera->transform();
    const float z = camera.position().z;
    // A step that would pass a limit is dropped whole, not shortened: at z = -0.1 a change of 50
    // pixels over 250 is 0.2, which would reach 0.1, so the camera stays put.
    if (z + _distanceToTarget > kNearest || z + _distanceToTarget < kFarthest)
        return;
    camera.SetPosition(camera.position() + camera.forward() * _distanceToTarget);
}

void ScanTransformManipulation::ResetView(const Vector3& rotation, const Vector3& position) {
    if (mainCamera)
        mainCamera->transform().SetPosition(position);
    if (scanTarget)
        scanTarget->SetRotation(Quaternion::Euler(rotation));
}

void ScanTransformManipulation::ResetObjectView(const Engine::InputAction::CallbackContext&) {
    const Vector3 start(0, 0, startingDistance);
    if (sceneObject().activeInHierarchy())
        StartRoutine(AnimatedReset(Vector3::zero, start, animationTime));
    else
        ResetView(Vector3::zero, start);
}

void ScanTransformManipulation::TrackActiveChanged(bool newScan) {
    if (newScan)
        ResetView(Vector3::zero, Vector3(0, 0, startingDistance));
}

// The parameters are taken by value because the routine outlives the call: a reference to the
// caller's local vector would dangle after the first wait.
Engine::Routine ScanTransformManipulation::AnimatedReset(Vector3 rotation, Vector3 position, float duration) {
    const Quaternion target = Quaternion::Euler(rotation);
    float journey = 0.0f;
    // The pass that takes the journey beyond the duration still runs, with t held at 1, so a curve
    // that ends at 1 lands exactly on the target. A duration of 0 gets there in its first pass.
    while (journey <= duration) {
        journey += static_cast<float>(Engine::Time::deltaTime());
        const float t = duration > 0.0f ? Engine::Mathf::Clamp01(journey / duration) : 1.0f;
        const float a = resetAnimationCurve.Evaluate(t);
        // Each step blends from the pose as it is now, not as it was when the reset began.
        if (mainCamera) {
            Engine::Transform& camera = mainCamera->transform();
            camera.SetPosition(camera.position() + (position - camera.position()) * a);
        }
        // A linear blend of two rotations is in general not of unit length, so it is normalised
        // before it is used as a rotation.
        if (scanTarget)
            scanTarget->SetRotation(
                Quaternion::LerpUnclamped(scanTarget->rotation(), target, a).normalized());
        co_await Engine::NextFrame();
    }
}

}  // namespace Tavrisk
