/*
 * Intersects screen rays with a rectangle's plane, and mirrors or transposes layouts. The hit
 * queries build on each other, from world point to local point to containment, and a missed plane
 * comes back as false through all of them. The flips work through RectTransform's setters, which
 * hold the anchored position while anchors, pivot or size change; a mirrored or swapped position
 * therefore has to be written last.
 */
#include "engine/ui/RectTransformUtility.h"

#include <cmath>

#include "engine/ui/RectTransform.h"

namespace Engine {

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform& rect,
                                                              const Vector2& screenPoint,
                                                              const EventCamera* camera,
                                                              Vector3& worldPoint) {
    // Starts far back on z, because a plane behind the origin is refused below; without a camera,
    // rectangles at a z under -100000 are not hit.
    EventCamera::Ray ray{Vector3(screenPoint.x, screenPoint.y, -1.0e5f), Vector3(0.0f, 0.0f, 1.0f)};
    if (camera)
        ray = camera->ScreenPointToRay(screenPoint);
    const Vector3 normal = rect.rotation() * Vector3::forward;
    // The tolerance below is scaled by the direction's length, so the ray need not be normalised;
    // t then counts in lengths of the direction.
    const float denominator = Vector3::Dot(ray.direction, normal);
    // Edge-on (within rounding of a right angle): no single point.
    if (std::fabs(denominator) <= 1e-6f * ray.direction.magnitude())
        return false;
    const float t = Vector3::Dot(rect.position() - ray.origin, normal) / denominator;
    // The negated comparison also refuses a NaN, and the second test an overflow to infinity.
    if (!(t >= 0.0f) || !std::isfinite(t))
        return false;
    worldPoint = ray.origin + ray.direction * t;
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect,
                                                              const Vector2& screenPoint,
                                                              const EventCamera* camera,
                                                              Vector2& localPoint) {
    Vector3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world))
        return false;
    const Vector3 local = rect.InverseTransformPoint(world);
    localPoint = Vector2(local.x, local.y);
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, const Vector2& screenPoint,
                                                        const EventCamera* camera) {
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local))
        return false;
    const Rect r = rect.rect();
    // Both sides are in the rectangle's local space, so its rotation and scale are already
    // accounted for.
    return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

Vector2 RectTransformUtility::WorldToScreenPoint(const EventCamera* camera, const Vector3& worldPoint) {
    if (!camera)
        return {worldPoint.x, worldPoint.y};
    const Vector3 s = camera->WorldToScreenPoint(worldPoint);
    return {s.x, s.y};
}

void RectTransformUtility::FlipLayoutOnAxis(RectTransform& rect, int axis, bool keepPositioning,
                                            bool recursive) {
    // Children are flipped in full, whatever keepPositioning says for the rectangle itself.
    if (recursive) {
        for (int i = 0; i < rect.childCount(); ++i) {
            if (auto* child = dynamic_cast<RectTransform*>(rect.GetChild(i).Get()))
                FlipLayoutOnAxis(*child, axis, false, true);
        }
    }
    Vector2 pivot = rect.pivot();
    pivot[axis] = 1.0f - pivot[axis];
    Vector2 min = rect.anchorMin(), max = rect.anchorMax();
    // Kept because min is overwritten first: anchors 0.1 and 0.3 become 0.7 and 0.9, still in
    // ascending order.
    const float oldMin = min[axis];
    min[axis] = 1.0f - max[axis];
    max[axis] = 1.0f - oldMin;
    Vector2 anchored = rect.anchoredPosition();
    anchored[axis] = -anchored[axis];
    rect.SetPivot(pivot);
    // Only the pivot is mirrored in this case; anchors and anchored position keep their values.
    if (keepPositioning)
        return;
    rect.SetAnchors(min, max);
    rect.SetAnchoredPosition(anchored);
}

void RectTransformUtility::FlipLayoutAxes(RectTransform& rect, bool keepPositioning, bool recursive) {
    if (recursive) {
        for (int i = 0; i < rect.childCount(); ++i) {
            if (auto* child = dynamic_cast<RectTransform*>(rect.GetChild(i).Get()))
                FlipLayoutAxes(*child, false, true);
        }
    }
    auto swap = [](const Vector2& v) { return Vector2(v.y, v.x); };
    rect.SetPivot(swap(rect.pivot()));
    // The size is swapped even with keepPositioning, unlike the anchors and the anchored position.
    rect.SetSizeDelta(swap(rect.sizeDelta()));
    if (keepPositioning)
        return;
    // Still the original value here, since setting the pivot and the size leaves the anchored
    // position as it was.
    const Vector2 anchored = swap(rect.anchoredPosition());
    rect.SetAnchors(swap(rect.anchorMin()), swap(rect.anchorMax()));
    rect.SetAnchoredPosition(anchored);
}

}  // namespace Engine
