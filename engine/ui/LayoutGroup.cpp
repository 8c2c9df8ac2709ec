/*
 * Places child rectangles in a row or a column and reports the sizes the group itself needs.
 * SizesOf gives each child's minimum, preferred and flexible size on an axis, Total combines them
 * for the group, and LayoutAxis turns the totals and the group's present size into positions.
 * These sizes are worked out afresh on each call. The rebuilder runs the groups from the top of a
 * tree downwards, because a group divides the size its parent has just given it.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>

#include "engine/core/SceneObject.h"

namespace Engine {
namespace {

// Alignment as fractions: x from the left, y from the top.
Vector2 AlignmentFraction(TextAnchor a) {
    // The anchors count in rows of three: 5 gives x 1.0 and y 0.5, the middle of the right side.
    const int i = static_cast<int>(a);
    return {static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3) * 0.5f};
}

// The first active component that is a layout element decides alone; null when there is none.
const ILayoutElement* ElementOf(const SceneObject& object) {
    for (const auto& c : object.GetComponents<Component>()) {
        if (!c->isActiveAndEnabled())
            continue;
        if (auto* e = dynamic_cast<const ILayoutElement*>(c.Get()))
            return e;
    }
    return nullptr;
}

}  // namespace

std::vector<RectTransform*> LayoutGroup::Children() const {
    std::vector<RectTransform*> children;
    for (int i = 0; i < transform().childCount(); ++i) {
        auto* rt = dynamic_cast<RectTransform*>(transform().GetChild(i).Get());
        if (rt && rt->sceneObject().activeSelf())
            children.push_back(rt);
    }
    return children;
}

// A controlled child without a layout element has size 0 on that axis, and an uncontrolled one
// counts with its present size. Preferred is raised to the minimum, so LayoutAxis can go from one
// to the other without shrinking a child.
LayoutGroup::ChildSizes LayoutGroup::SizesOf(RectTransform& child, int axis) const {
    ChildSizes s{0.0f, 0.0f, 0.0f};
    if (control_[axis]) {
        if (const ILayoutElement* e = ElementOf(child.sceneObject())) {
            s.min = e->minSize(axis);
            s.preferred = std::max(e->preferredSize(axis), s.min);
            s.flexible = e->flexibleSize(axis);
        }
    } else {
        s.min = s.preferred = child.rect().size()[axis];
    }
    if (expand_[axis])
        s.flexible = std::max(s.flexible, 1.0f);
    return s;
}

// which: 0 minimum, 1 preferred, 2 flexible.
float LayoutGroup::Total(int axis, int which) const {
    const bool along = (axis == 1) == vertical_;
    const auto children = Children();
    float total = 0.0f;
    for (RectTransform* child : children) {
        const ChildSizes s = SizesOf(*child, axis);
        const float v = which == 0 ? s.min : which == 1 ? s.preferred : s.flexible;
        // Sizes add up along the layout direction, and across it the largest counts. Preferred
        // sizes 50 and 30 with spacing 10 and padding 5 on each side make 100 along and 60 across.
        total = along ? total + v : std::max(total, v);
    }
    // Flexible sizes are shares, not lengths, so no spacing or padding is added.
    if (which == 2)
        return total;
    if (along && !children.empty())
        total += spacing_ * static_cast<float>(children.size() - 1);
    return total + static_cast<float>(axis == 0 ? padding_.horizontal() : padding_.vertical());
}

float LayoutGroup::minSize(int axis) const {
    return Total(axis, 0);
}
float LayoutGroup::preferredSize(int axis) const {
    return Total(axis, 1);
}
float LayoutGroup::flexibleSize(int axis) const {
    return Total(axis, 2);
}

void LayoutGroup::LayoutAxis(int axis) {
    auto* own = dynamic_cast<RectTransform*>(&transform());
    if (!own)
        return;
    const auto children = Children();
    const float size = own->rect().size()[axis];
    const float start = static_cast<float>(axis == 0 ? padding_.left : padding_.top);
    const float inner = size - static_cast<float>(axis == 0 ? padding_.horizontal() : padding_.vertical());
    const float alignment = AlignmentFraction(childAlignment_)[axis];
    const RectTransform::Edge edge = axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top;
    const bool along = (axis == 1) == vertical_;

    if (!along) {
        for (RectTransform* child : children) {
            const ChildSizes s = SizesOf(*child, axis);
            // A controlled child with any flexibility fills the inner room; otherwise it takes its
            // preferred size up to that room, but not less than its minimum. With 100 inside, a
            // preferred 60 centred gets an offset of 20.
            const float childSize =
                control_[axis] ? std::max(s.min, s.flexible > 0.0f ? inner : std::min(inner, s.preferred))
                               : child->rect().size()[axis];
            child->SetInsetAndSizeFromParentEdge(edge, start + (inner - childSize) * alignment, childSize);
        }
        return;
    }

    const float totalMin = Total(axis, 0);
    const float totalPreferred = Total(axis, 1);
    const float totalFlexible = Total(axis, 2);
    // Room between the minimum and preferred sizes, then spare room shared by flexibility.
    float minToPreferred = 0.0f;
    // The totals include padding and spacing, so they compare with the full size, not the inner
    // one. Two children of minimum 20 and preferred 50, without either, give 40 and 100; a size of
    // 70 makes 0.5, and each gets 35.
    if (totalPreferred > totalMin)
        minToPreferred = std::clamp((size - totalMin) / (totalPreferred - totalMin), 0.0f, 1.0f);
    float spare = 0.0f;
    // A size of 200 in that example leaves 100 over; flexible sizes 1 and 3 make 25 a share, so
    // the children get 75 and 125.
    if (size > totalPreferred && totalFlexible > 0.0f)
        spare = (size - totalPreferred) / totalFlexible;
    float position = start;
    // Only when no child takes up the spare room is the whole run shifted by the alignment.
    if (totalFlexible == 0.0f && totalPreferred < size)
        position += (size - totalPreferred) * alignment;
    for (RectTransform* child : children) {
        const ChildSizes s = SizesOf(*child, axis);
        const float slot = s.min + (s.preferred - s.min) * minToPreferred + s.flexible * spare;
        if (control_[axis]) {
            child->SetInsetAndSizeFromParentEdge(edge, position, slot);
        } else {
            // An uncontrolled child keeps its size and is aligned within its slot, which may be
            // larger through expansion.
            const float childSize = child->rect().size()[axis];
            child->SetInsetAndSizeFromParentEdge(edge, position + (slot - childSize) * alignment, childSize);
        }
        position += slot + spacing_;
    }
}

void LayoutGroup::SetLayout() {
    // Widths come first, so an element whose height follows from its width is measured at its new
    // width.
    LayoutAxis(0);
    LayoutAxis(1);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& rect) {
    for (const auto& group : rect.sceneObject().GetComponents<LayoutGroup>()) {
        if (group->isActiveAndEnabled())
            group->SetLayout();
    }
    // Children are visited after this object's groups have sized them, and also when this object
    // has no group, so deeper groups are reached.
    for (int i = 0; i < rect.childCount(); ++i) {
        if (auto* child = dynamic_cast<RectTransform*>(rect.GetChild(i).Get()))
            ForceRebuildLayoutImmediate(*child);
    }
}

}  // namespace Engine
