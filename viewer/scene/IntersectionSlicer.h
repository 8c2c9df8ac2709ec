// IntersectionSlicer: links the three slice views. Moving the cross of one view moves the slice planes of the
// other two, their crosses, the plane indicators of the 3D view and the cut box; stepping one view's plane
// moves the crosses of the other two the same way.
//
// Cross positions are in the moved view's normalised coordinates (0 to 1, the centre at 0.5); a component
// that is not finite or smaller than the least float reads as 0, and a degenerate viewport ratio as 1. Plane
// steps stay within -1..1; cross moves set offsets without a bound. The focus point and the indicators live
// in the volume's own space (-0.5 to 0.5); the cut box covers the stretch between the focus and the end of
// the volume it last came within 0.001 of, starting towards +0.5. Main thread only.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace Engine {
class Camera;
class RectTransform;
class Toggle;
class Transform;
}  // namespace Engine

namespace Tavrisk {

class Crosshairs;
class VolumeIntersectionRenderer;

class IntersectionSlicer : public Engine::Component {
public:
    // ---- Scene values ----
    Engine::Handle<Engine::Camera> mainCamera;
    Engine::Handle<VolumeIntersectionRenderer> sagittalRenderer, coronalRenderer, transverseRenderer;
    Engine::Handle<Crosshairs> sagittalCrosshairs, coronalCrosshairs, transverseCrosshairs;
    // Plane indicators of the 3D view: their local x, y and z follow the slices.
    Engine::Handle<Engine::Transform> sagittalPlane, coronalPlane, transversePlane;
    // The cut box of the 3D view.
    Engine::Handle<Engine::Transform> slicer;
    Engine::Handle<Engine::RectTransform> UIView, sagittalPickerTransform, coronalPickerTransform,
        transversePickerTransform;

    // ---- Cross moves ----
    void SagittalCrossMoved(const Engine::Vector2& newPos);
    void CoronalCrossMoved(const Engine::Vector2& newPos);
    void TransverseCrossMoved(const Engine::Vector2& newPos);

    // ---- Plane steps (by offsetValue x 0.02) ----
    void SagittalOffset(float offsetValue);
    void CoronalOffset(float offsetValue);
    void TransverseOffset(float offsetValue);

    // ---- Indicators ----
    // 1: the plane indicators; 2: the cut box; anything else: neither.
    void ChangeSliceIndicator(int value);
    // The cut box when the toggle is on; the plane indicators off.
    void ChangeIntersectToggle(const Engine::Toggle& value);
    // Turns the cross named `crossName` by the Euler angles (degrees, about its own axes).
    void RotateCrossHairs(const std::string& crossName, const Engine::Vector3& rotationValue);
    // The main camera's viewport to x 0.18, width 0.82 (`newPos` is not used).
    void UpdateCameraPosition(const Engine::Vector2& newPos);

    const Engine::Vector3& focusPoint() const { return focusPoint_; }
    const Engine::Vector3& invertAxes() const { return invertAxes_; }

    void OnCreate() override;

private:
    enum class View { Sagittal, Coronal, Transverse };
    struct Moved {
        float h = 0.0f;
        float v = 0.0f;
        Engine::Vector2 p;
    };
    Moved Measure(const Engine::Vector2& newPos, const Engine::Camera* camera) const;
    void LookUpCameras();
    Engine::Camera* CameraOf(View view);
    // moved camera's orthographic size / target camera's.
    float Ratio(View moved, View target);
    void Step(View view, float offsetValue);
    void UpdateSlicer();

    Engine::Handle<Engine::Camera> sagittalCamera_, coronalCamera_, transverseCamera_;
    Engine::Vector3 focusPoint_{0, 0, 0};
    Engine::Vector3 invertAxes_{0, 0, 0};
};

}  // namespace Tavrisk
