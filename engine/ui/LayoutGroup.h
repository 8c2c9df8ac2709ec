// LayoutGroup: places the active children of its object's RectTransform in a row (HorizontalLayoutGroup) or
// a column (VerticalLayoutGroup), inside `padding`, `spacing` apart, aligned by `childAlignment`.
//
// Children are placed from the left (a row) or the top (a column) and anchored to the upper-left corner.
// With `childControlWidth`/`Height` the group sets the children's sizes from their layout sizes
// (ILayoutElement on a child: minimum, preferred and flexible; a child with none has 0, 0, 0), else a child
// keeps its size; with `childForceExpandWidth`/`Height` every child takes a share of the spare room (at least
// a flexible size of 1). A group is itself a layout element: its preferred size is its children's plus
// padding and spacing.
//
// The group lays out its children in its late update every frame, and whenever
// `LayoutRebuilder::ForceRebuildLayoutImmediate` is called on its rectangle or one above it. Main thread
// only.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextAnchor.h"

namespace Engine {

struct RectOffset {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
};

// Sizes that a component offers to the layout group around it (axis 0: width, 1: height).
class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual float minSize(int axis) const = 0;
    virtual float preferredSize(int axis) const = 0;
    virtual float flexibleSize(int axis) const = 0;
};

class LayoutGroup : public Component, public ILayoutElement {
public:
    const RectOffset& padding() const { return padding_; }
    void SetPadding(const RectOffset& p) { padding_ = p; }
    float spacing() const { return spacing_; }
    void SetSpacing(float s) { spacing_ = s; }
    TextAnchor childAlignment() const { return childAlignment_; }
    void SetChildAlignment(TextAnchor a) { childAlignment_ = a; }
    bool childControlWidth() const { return control_[0]; }
    void SetChildControlWidth(bool on) { control_[0] = on; }
    bool childControlHeight() const { return control_[1]; }
    void SetChildControlHeight(bool on) { control_[1] = on; }
    bool childForceExpandWidth() const { return expand_[0]; }
    void SetChildForceExpandWidth(bool on) { expand_[0] = on; }
    bool childForceExpandHeight() const { return expand_[1]; }
    void SetChildForceExpandHeight(bool on) { expand_[1] = on; }

    // Places the children now.
    void SetLayout();

    float minSize(int axis) const override;
    float preferredSize(int axis) const override;
    float flexibleSize(int axis) const override;

    void OnLateUpdate() override { SetLayout(); }

protected:
    explicit LayoutGroup(bool vertical) : vertical_(vertical) {}

private:
    struct ChildSizes {
        float min, preferred, flexible;
    };
    std::vector<RectTransform*> Children() const;
    ChildSizes SizesOf(RectTransform& child, int axis) const;
    float Total(int axis, int which) const;
    void LayoutAxis(int axis);

    bool vertical_;
    RectOffset padding_;
    float spacing_ = 0.0f;
    TextAnchor childAlignment_ = TextAnchor::UpperLeft;
    bool control_[2] = {true, true};
    bool expand_[2] = {true, true};
};

class HorizontalLayoutGroup : public LayoutGroup {
public:
    HorizontalLayoutGroup() : LayoutGroup(false) {}
};

class VerticalLayoutGroup : public LayoutGroup {
public:
    VerticalLayoutGroup() : LayoutGroup(true) {}
};

class LayoutRebuilder {
public:
    // Lays out the groups at and below `rect` now, from the top down.
    static void ForceRebuildLayoutImmediate(RectTransform& rect);
};

}  // namespace Engine
