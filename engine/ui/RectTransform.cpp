/*
 * Derives a rectangle from its parent's and keeps the local position in step with it. The size is
 * computed on demand from anchors and sizeDelta, but the position is stored, so reference_
 * remembers the anchor point it was last placed against. Edits of anchors, pivot and size go
 * through Change, which carries the anchored position over from the old reference to the new one.
 * AfterChange then takes this down the tree through Reanchor and reports changed sizes on the way
 * back up, children before parents.
 */
#include "engine/ui/RectTransform.h"

#include <cassert>
#include <vector>

#include "engine/async/Dispatcher.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace Engine {
namespace {

Vector2 Lerp2(const Vector2& a, const Vector2& b, const Vector2& t) {
    return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y};
}

}  // namespace

Rect RectTransform::parentRect() const {
    Handle<Transform> parentHandle = parent();
    if (auto* p = dynamic_cast<RectTransform*>(parentHandle.Get()))
        return p->rect();
    // A zero parent gives the anchors no span, so the size is sizeDelta alone.
    return {};
}

Rect RectTransform::rect() const {
    const Rect parent = parentRect();
    // For a parent 800 wide, anchors 0.25 and 0.75 and a sizeDelta of -20, the width is 400 - 20 =
    // 380; a pivot of 0.5 then puts the left side at -190.
    const Vector2 size = Vector2::Scale(parent.size(), anchorMax_ - anchorMin_) + sizeDelta_;
    return {Vector2(-pivot_.x * size.x, -pivot_.y * size.y), size};
}

Vector2 RectTransform::ComputeReference() const {
    const Rect parent = parentRect();
    return parent.min() + Vector2::Scale(parent.size(), Lerp2(anchorMin_, anchorMax_, pivot_));
}

// Measured against the stored reference_, not a fresh one: after the parent has changed, this
// still gives the old offset, which Reanchor relies on.
Vector2 RectTransform::anchoredPosition() const {
    const Vector3& p = localPosition();
    return Vector2(p.x, p.y) - reference_;
}

// Needs no AfterChange: neither rect() nor the children's reference points depend on the position.
void RectTransform::SetAnchoredPosition(const Vector2& v) {
    assert(Dispatcher::IsMainThread());
    const Vector3& p = localPosition();
    SetLocalPosition(Vector3(v.x + reference_.x, v.y + reference_.y, p.z));
}

template <class F>
void RectTransform::Change(F&& change) {
    assert(Dispatcher::IsMainThread());
    // Has to be read before reference_ is replaced, or the same local position would give a
    // different offset.
    const Vector2 anchored = anchoredPosition();
    change();
    reference_ = ComputeReference();
    SetAnchoredPosition(anchored);
    AfterChange();
}

void RectTransform::Reanchor() {
    const Vector2 anchored = anchoredPosition();
    reference_ = ComputeReference();
    SetAnchoredPosition(anchored);
    AfterChange();
}

// The children are placed again even if the size is unchanged, because a new pivot shifts rect()
// and with it their reference points.
void RectTransform::AfterChange() {
    // A child's steps may change the hierarchy; walk a snapshot and skip what went away.
    std::vector<Handle<Transform>> children;
    for (int i = 0; i < childCount(); ++i)
        children.push_back(GetChild(i));
    for (const auto& child : children) {
        if (auto* rt = dynamic_cast<RectTransform*>(child.Get()))
            rt->Reanchor();
    }
    const Vector2 size = rect().size();
    if (size.x != lastSize_.x || size.y != lastSize_.y) {
        // Stored before the notification, so that a handler that changes the layout again is
        // compared with the size already reported.
        lastSize_ = size;
        sceneObject().scene().SendRectSizeChanged(sceneObject());
    }
}

void RectTransform::OnParentChanged() {
    Reanchor();
}

void RectTransform::SetAnchorMin(const Vector2& v) {
    Change([&] { anchorMin_ = v; });
}
void RectTransform::SetAnchorMax(const Vector2& v) {
    Change([&] { anchorMax_ = v; });
}
void RectTransform::SetAnchors(const Vector2& min, const Vector2& max) {
    Change([&] {
        anchorMin_ = min;
        anchorMax_ = max;
    });
}
void RectTransform::SetPivot(const Vector2& v) {
    Change([&] { pivot_ = v; });
}
void RectTransform::SetSizeDelta(const Vector2& v) {
    Change([&] { sizeDelta_ = v; });
}

Vector2 RectTransform::offsetMin() const {
    return anchoredPosition() - Vector2::Scale(sizeDelta_, pivot_);
}

Vector2 RectTransform::offsetMax() const {
    return anchoredPosition() + Vector2::Scale(sizeDelta_, Vector2::one - pivot_);
}

void RectTransform::SetOffsetMin(const Vector2& v) {
    // Moves the lower-left corner and keeps the upper-right one.
    const Vector2 shift = v - offsetMin();
    // The pivot moves by the share of the shift that lies on its far side. With sizeDelta 100,
    // pivot 0.5 and position 0, raising offsetMin from -50 to -30 gives size 80 and position 10,
    // and offsetMax stays 10 + 40 = 50.
    const Vector2 anchored = anchoredPosition() + Vector2::Scale(shift, Vector2::one - pivot_);
    Change([&] { sizeDelta_ = sizeDelta_ - shift; });
    // Change has put the old anchored position back, so the new one must be written after it.
    SetAnchoredPosition(anchored);
}

void RectTransform::SetOffsetMax(const Vector2& v) {
    const Vector2 shift = v - offsetMax();
    const Vector2 anchored = anchoredPosition() + Vector2::Scale(shift, pivot_);
    Change([&] { sizeDelta_ = sizeDelta_ + shift; });
    SetAnchoredPosition(anchored);
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
    const Rect r = rect();
    return {Vector3(r.xMin(), r.yMin(), 0.0f), Vector3(r.xMin(), r.yMax(), 0.0f),
            Vector3(r.xMax(), r.yMax(), 0.0f), Vector3(r.xMax(), r.yMin(), 0.0f)};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    std::array<Vector3, 4> corners = GetLocalCorners();
    const Matrix4x4 m = localToWorldMatrix();
    for (auto& c : corners)
        c = m.MultiplyPoint3x4(c);
    return corners;
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const int i = static_cast<int>(axis);
    const float parentSize = parentRect().size()[i];
    Vector2 delta = sizeDelta_;
    // Takes off what the anchors already span: a size of 300 in a parent of 800 with anchors 0 and
    // 1 needs a delta of -500.
    delta[i] = size - parentSize * (anchorMax_[i] - anchorMin_[i]);
    SetSizeDelta(delta);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    const int i = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    const bool far = edge == Edge::Top || edge == Edge::Right;
    const float anchor = far ? 1.0f : 0.0f;
    Vector2 min = anchorMin_, max = anchorMax_, delta = sizeDelta_;
    min[i] = anchor;
    max[i] = anchor;
    delta[i] = size;
    // With both anchors on the same edge their span on this axis is zero, so sizeDelta is the size
    // itself. The other axis keeps its layout.
    Change([&] {
        anchorMin_ = min;
        anchorMax_ = max;
        sizeDelta_ = delta;
    });
    Vector2 anchored = anchoredPosition();
    // Places the pivot, not the edge. For the right edge, inset 10, size 100 and pivot 0.25 this
    // gives -10 - 75 = -85, so the right side ends at -10.
    anchored[i] = far ? -inset - size * (1.0f - pivot_[i]) : inset + size * pivot_[i];
    SetAnchoredPosition(anchored);
}

}  // namespace Engine
