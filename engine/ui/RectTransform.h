// RectTransform: the Transform of a user-interface object, a rectangle placed relative to its parent's
// rectangle.
//
// The rectangle's corners follow the anchors (fractions of the parent's rectangle, anchorMin the lower-left
// and anchorMax the upper-right anchor) plus `sizeDelta` (how much larger than the anchors' span it is);
// `pivot` (fractions of the own rectangle) is the point that `localPosition` places, and `anchoredPosition`
// is that point's offset from the anchors' reference point. `rect()` is in local space, relative to the
// pivot. A parent without a rectangle (a plain Transform, or none) counts as a rectangle of zero size at its
// origin.
//
// The anchored position is what stays when the parent's rectangle changes or the object moves to another
// parent: the local position follows. Whenever the rectangle's size changes, the owning object's components
// get their OnRectSizeChanged step (children first placed again, in sibling order, then their own steps).
//
// Main thread only.
#pragma once

#include <array>

#include "engine/core/Transform.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace Engine {

class RectTransform : public Transform {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

    RectTransform() = default;

    const Vector2& anchorMin() const { return anchorMin_; }
    void SetAnchorMin(const Vector2& v);
    const Vector2& anchorMax() const { return anchorMax_; }
    void SetAnchorMax(const Vector2& v);
    // Both anchors at once (one size-change step at most).
    void SetAnchors(const Vector2& min, const Vector2& max);
    const Vector2& pivot() const { return pivot_; }
    void SetPivot(const Vector2& v);
    const Vector2& sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(const Vector2& v);
    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(const Vector2& v);
    // The lower-left corner relative to the lower-left anchor, and the upper-right corner relative to the
    // upper-right anchor.
    Vector2 offsetMin() const;
    void SetOffsetMin(const Vector2& v);
    Vector2 offsetMax() const;
    void SetOffsetMax(const Vector2& v);

    // The rectangle in local space (relative to the pivot, before rotation and scale).
    Rect rect() const;
    // Bottom-left, top-left, top-right, bottom-right: clockwise from the bottom-left.
    std::array<Vector3, 4> GetLocalCorners() const;
    std::array<Vector3, 4> GetWorldCorners() const;

    // Makes the rectangle `size` long on `axis` with the anchors as they are.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors the rectangle to one edge of the parent, `inset` from it and `size` long across it.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // The parent's rectangle (zero for a parent without one, or none).
    Rect parentRect() const;

protected:
    void OnParentChanged() override;

private:
    // The anchors' reference point in the parent's local space: where anchoredPosition (0, 0) puts the pivot.
    Vector2 ComputeReference() const;
    // Applies a change of the own layout that keeps the anchored position, then places the children again.
    template <class F>
    void Change(F&& change);
    // The parent's rectangle changed: keep the anchored position against the new reference point.
    void Reanchor();
    void AfterChange();

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100.0f, 100.0f};
    // The reference point the local position was last placed against.
    Vector2 reference_ = Vector2::zero;
    Vector2 lastSize_{100.0f, 100.0f};
};

}  // namespace Engine
