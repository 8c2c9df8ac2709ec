/*
 * Turns a cross position or a plane step in one slice view into a focus point, and pushes that
 * point out to the plane offsets, crosses, indicators and cut box. The cross handlers go through
 * Measure and pass line positions on, scaled by the ratio of the camera sizes; the step functions
 * go through Step, which works from the renderer's current offset instead. Both paths write just
 * the focus components they change and finish in UpdateSlicer, which rebuilds the box from all
 * three. Empty handles are skipped, so a partly wired scene still updates the rest.
 */
#include "viewer/scene/IntersectionSlicer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Graphics.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "viewer/render/VolumeIntersectionRenderer.h"
#include "viewer/tools/Crosshairs.h"

namespace Tavrisk {
namespace {

using Engine::Vector2;
using Engine::Vector3;

// Not finite, or too small to divide by: 0.
float Sane(float v) {
    return std::isfinite(v) && std::abs(v) >= std::numeric_limits<float>::min() ? v : 0.0f;
}

void SetLocal(const Engine::Handle<Engine::Transform>& t, int axis, float value) {
    if (!t)
        return;
    Vector3 p = t->localPosition();
    (axis == 0 ? p.x : (axis == 1 ? p.y : p.z)) = value;
    t->SetLocalPosition(p);
}

float LocalX(const Engine::Handle<Crosshairs>& cross) {
    return cross && cross->upTransform ? cross->upTransform->localPosition().x : 0.0f;
}
float LocalY(const Engine::Handle<Crosshairs>& cross) {
    return cross && cross->rightTransform ? cross->rightTransform->localPosition().y : 0.0f;
}

void SetOffset(const Engine::Handle<VolumeIntersectionRenderer>& renderer, float offset) {
    if (renderer)
        renderer->SetPlaneOffset(offset);
}

}  // namespace

void IntersectionSlicer::OnCreate() {
    LookUpCameras();
}

void IntersectionSlicer::LookUpCameras() {
    const auto cameraOf = [](const Engine::Handle<VolumeIntersectionRenderer>& r) {
        return r ? r->sceneObject().GetComponent<Engine::Camera>() : Engine::Handle<Engine::Camera>();
    };
    sagittalCamera_ = cameraOf(sagittalRenderer);
    coronalCamera_ = cameraOf(coronalRenderer);
    transverseCamera_ = cameraOf(transverseRenderer);
}

Engine::Camera* IntersectionSlicer::CameraOf(View view) {
    // The renderers may be given after creation (a factory sets them once the object is made).
    if (!sagittalCamera_ || !coronalCamera_ || !transverseCamera_)
        LookUpCameras();
    switch (view) {
        case View::Sagittal:
            return sagittalCamera_.Get();
        case View::Coronal:
            return coronalCamera_.Get();
        case View::Transverse:
            break;
    }
    return transverseCamera_.Get();
}

// Converts cross offsets between views of different magnification: an offset is plane offset times
// pixel height over orthographic size, so going from size 0.5 to size 0.25 needs the factor 2.
// With a camera missing it is 1.
float IntersectionSlicer::Ratio(View moved, View target) {
    const Engine::Camera* a = CameraOf(moved);
    const Engine::Camera* b = CameraOf(target);
    if (!a || !b)
        return 1.0f;
    return a->orthographicSize() / b->orthographicSize();
}

// Maps 0..1 view coordinates to offsets from the centre, the horizontal one in units of the view's
// height. In a 1600 by 800 window with a viewport of 0.5 by 1, the aspect is 0.5 and the screen
// ratio 2, so (0.75, 0.25) gives h = 0.25 and v = -0.25. A component that Sane turns into 0 yields
// -0.5 before scaling, an edge of the view rather than its centre.
IntersectionSlicer::Moved IntersectionSlicer::Measure(const Vector2& newPos,
                                                      const Engine::Camera* camera) const {
    Moved m;
    m.p = Vector2(Sane(newPos.x), Sane(newPos.y));
    float aspect = 1.0f;
    if (camera)
        aspect = camera->rect().width / camera->rect().height;
    // A viewport of zero width or height gives 0, infinity or NaN here, which would spoil the
    // horizontal offset.
    if (Sane(aspect) == 0.0f)
        aspect = 1.0f;
    const float screen = static_cast<float>(Engine::Graphics::screenWidth()) /
                         static_cast<float>(Engine::Graphics::screenHeight());
    m.h = (m.p.x - 0.5f) * screen * aspect;
    m.v = m.p.y - 0.5f;
    return m;
}

// ---- Cross moves ----

void IntersectionSlicer::SagittalCrossMoved(const Vector2& newPos) {
    const Moved m = Measure(newPos, CameraOf(View::Sagittal));
    focusPoint_.y = -m.h;
    focusPoint_.z = m.v;
    SetOffset(coronalRenderer, m.h);
    SetOffset(transverseRenderer, -m.v);
    // The moved view's own cross goes first: the calls below read its lines' local positions, and
    // would pass on the previous ones otherwise.
    if (sagittalCrosshairs)
        sagittalCrosshairs->UpdateCrosshairs(m.p);
    if (coronalCrosshairs)
        coronalCrosshairs->UpdateH(LocalY(sagittalCrosshairs), Ratio(View::Sagittal, View::Coronal));
    // The sagittal view's sideways axis is the transverse view's upright one (y), so the x of a
    // vertical line becomes the height of a horizontal one.
    if (transverseCrosshairs)
        transverseCrosshairs->UpdateH(LocalX(sagittalCrosshairs), Ratio(View::Sagittal, View::Transverse));
    SetLocal(coronalPlane, 1, focusPoint_.y);
    SetLocal(transversePlane, 2, focusPoint_.z);
    UpdateSlicer();
}

void IntersectionSlicer::CoronalCrossMoved(const Vector2& newPos) {
    const Moved m = Measure(newPos, CameraOf(View::Coronal));
    focusPoint_.x = m.h;
    focusPoint_.z = m.v;
    SetOffset(sagittalRenderer, m.h);
    SetOffset(transverseRenderer, -m.v);
    if (coronalCrosshairs)
        coronalCrosshairs->UpdateCrosshairs(m.p);
    if (sagittalCrosshairs)
        sagittalCrosshairs->UpdateH(LocalY(coronalCrosshairs), Ratio(View::Coronal, View::Sagittal));
    if (transverseCrosshairs)
        transverseCrosshairs->UpdateV(LocalX(coronalCrosshairs), Ratio(View::Coronal, View::Transverse));
    SetLocal(sagittalPlane, 0, focusPoint_.x);
    SetLocal(transversePlane, 2, focusPoint_.z);
    UpdateSlicer();
}

void IntersectionSlicer::TransverseCrossMoved(const Vector2& newPos) {
    const Moved m = Measure(newPos, CameraOf(View::Transverse));
    focusPoint_.x = m.h;
    focusPoint_.y = m.v;
    SetOffset(sagittalRenderer, m.h);
    SetOffset(coronalRenderer, m.v);
    if (transverseCrosshairs)
        transverseCrosshairs->UpdateCrosshairs(m.p);
    if (sagittalCrosshairs)
        sagittalCrosshairs->UpdateV(LocalY(transverseCrosshairs), Ratio(View::Transverse, View::Sagittal));
    if (coronalCrosshairs)
        coronalCrosshairs->UpdateV(LocalX(transverseCrosshairs), Ratio(View::Transverse, View::Coronal));
    SetLocal(sagittalPlane, 0, focusPoint_.x);
    SetLocal(coronalPlane, 1, focusPoint_.y);
    UpdateSlicer();
}

// ---- Plane steps ----

void IntersectionSlicer::Step(View view, float offsetValue) {
    const Engine::Handle<VolumeIntersectionRenderer>& renderer =
        view == View::Sagittal ? sagittalRenderer
                               : (view == View::Coronal ? coronalRenderer : transverseRenderer);
    // Steps accumulate in the renderer's own offset, so a step after a cross move carries on from
    // there. From 0.5 an offsetValue of 5 gives 0.6; from 0.99 a value of 1 gives 1.01, held at 1.
    const float current = renderer ? renderer->planeOffset() : 0.0f;
    const float o = std::clamp(current + offsetValue * 0.02f, -1.0f, 1.0f);
    SetOffset(renderer, o);

    // Each other view's cross, by its own camera's scale.
    const auto move = [&](const Engine::Handle<Crosshairs>& cross, View of, bool horizontal) {
        const Engine::Camera* camera = CameraOf(of);
        if (!cross || !camera)
            return;
        // The 2 and the 0.5 cancel in the product, which is offset times pixel height over
        // orthographic size: 0.1 at 600 pixels and size 0.5 gives the value 120 and the factor 1.
        const float value = o * 2.0f * static_cast<float>(camera->scaledPixelHeight());
        const float factor = 0.5f / camera->orthographicSize();
        if (horizontal)
            cross->UpdateH(value, factor);
        else
            cross->UpdateV(value, factor);
    };
    // A plane cuts the other two views in a line: the transverse plane shows as a horizontal line
    // in both, the sagittal one as a vertical line in both, and the coronal one as one of each.
    switch (view) {
        case View::Transverse:
            move(sagittalCrosshairs, View::Sagittal, true);
            move(coronalCrosshairs, View::Coronal, true);
            focusPoint_.z = o;
            SetLocal(transversePlane, 2, o);
            break;
        case View::Coronal:
            move(sagittalCrosshairs, View::Sagittal, false);
            move(transverseCrosshairs, View::Transverse, true);
            focusPoint_.y = o;
            SetLocal(coronalPlane, 1, o);
            break;
        case View::Sagittal:
            move(coronalCrosshairs, View::Coronal, false);
            move(transverseCrosshairs, View::Transverse, false);
            focusPoint_.x = o;
            SetLocal(sagittalPlane, 0, o);
            break;
    }
    UpdateSlicer();
}

void IntersectionSlicer::SagittalOffset(float offsetValue) {
    Step(View::Sagittal, offsetValue);
}
void IntersectionSlicer::CoronalOffset(float offsetValue) {
    Step(View::Coronal, offsetValue);
}
void IntersectionSlicer::TransverseOffset(float offsetValue) {
    Step(View::Transverse, offsetValue);
}

// ---- Indicators ----

void IntersectionSlicer::ChangeSliceIndicator(int value) {
    if (slicer)
        slicer->sceneObject().SetActive(value == 2);
    for (const auto* plane : {&sagittalPlane, &coronalPlane, &transversePlane})
        if (*plane)
            (*plane)->sceneObject().SetActive(value == 1);
}

void IntersectionSlicer::ChangeIntersectToggle(const Engine::Toggle& value) {
    if (slicer)
        slicer->sceneObject().SetActive(value.isOn());
    // Off whatever the toggle says, so switching it off leaves neither kind of indicator showing.
    for (const auto* plane : {&sagittalPlane, &coronalPlane, &transversePlane})
        if (*plane)
            (*plane)->sceneObject().SetActive(false);
}

void IntersectionSlicer::RotateCrossHairs(const std::string& crossName, const Vector3& rotationValue) {
    // The first cross with that name is turned and the search ends; an unknown name changes
    // nothing.
    for (const auto* cross : {&sagittalCrosshairs, &coronalCrosshairs, &transverseCrosshairs})
        if (*cross && (*cross)->sceneObject().name() == crossName) {
            (*cross)->transform().Rotate(rotationValue);
            return;
        }
}

void IntersectionSlicer::UpdateCameraPosition(const Vector2&) {
    if (mainCamera)
        mainCamera->SetRect(Engine::Rect(0.18f, 0.0f, 0.82f, 1.0f));
}

// ---- Cut box ----

void IntersectionSlicer::UpdateSlicer() {
    Vector3 centre, size;
    for (int axis = 0; axis < 3; ++axis) {
        const double f = axis == 0 ? focusPoint_.x : (axis == 1 ? focusPoint_.y : focusPoint_.z);
        float& flag = axis == 0 ? invertAxes_.x : (axis == 1 ? invertAxes_.y : invertAxes_.z);
        // The flag is remembered between calls and changes near the ends alone, so the box does
        // not flip sides while the focus crosses the middle.
        if (f > 0.499)
            flag = 0.0f;
        else if (f < -0.499)
            flag = 1.0f;
        float& c = axis == 0 ? centre.x : (axis == 1 ? centre.y : centre.z);
        float& s = axis == 0 ? size.x : (axis == 1 ? size.y : size.z);
        const auto ff = static_cast<float>(f);
        // With the focus at 0.1, flag 0 gives centre 0.3 and size 0.4, the stretch from 0.1 to
        // 0.5; flag 1 gives centre -0.2 and size 0.6, from -0.5 to 0.1. The exact comparison holds
        // because the flag is only ever set to 0 or 1.
        if (flag == 0.0f) {
            c = (ff + 0.5f) * 0.5f;
            s = 0.5f - ff;
        } else {
            c = (ff - 0.5f) * 0.5f;
            s = 1.0f - (0.5f - ff);
        }
    }
    if (slicer) {
        slicer->SetLocalPosition(centre);
        slicer->SetLocalScale(size);
    }
}

}  // namespace Tavrisk
