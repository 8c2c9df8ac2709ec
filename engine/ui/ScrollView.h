// ScrollView: a vertical viewport onto content taller than itself.
//
// Put it on the viewport's object (a RectTransform under a canvas). On its first enable (or the first call to
// `content()`) it makes what it needs that is missing: an Image on the viewport that catches the pointer
// anywhere in it (invisible), a Mask that clips the content to the viewport, the content object
// ("Content": anchored to the viewport's top edge, as wide as the viewport, pivot at its top) and a thin bar
// ("Scroll Bar") along the right edge. Build the rows under `content()` and give the content its height
// (`SetContentHeight`, or size `content()` yourself); the offset follows the content's size each frame.
//
// The offset is how far the content's top stands above the viewport's top, in canvas units, clamped to
// [0, contentHeight - viewportHeight] (0 when the content fits): 0 shows the top, `maxScrollOffset()` the
// last row. Moved by:
// - the wheel over the viewport or anything in it: `scrollSensitivity` units per wheel step (up shows
//   earlier rows);
// - a drag (mouse or finger) started anywhere in it: the content follows the pointer; a press that turns into
//   a drag clicks nothing (the event system takes the press away from the row);
// - a fling: a released drag keeps its speed and slows down (`decelerationRate`, the share of speed kept
//   after one second) on the scene's frame clock until it stops or meets an end; a new press stops it;
// - `SetScrollOffset`, `ScrollToTop`, `ScrollToBottom`.
// `onValueChanged` is raised with the new offset whenever it changes. `isMoving()` holds while a fling runs
// (the frame loop keeps drawing then). The bar shows the viewport's share of the content and where it
// stands; it is hidden when the content fits, and catches no pointer. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

class ScrollView : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    // The content's rectangle (made on first use).
    const Handle<RectTransform>& content();
    // The bar's image (made with the content).
    const Handle<Image>& scrollBar();

    float contentHeight() const;
    void SetContentHeight(float height);
    float viewportHeight() const;

    float scrollOffset() const { return offset_; }
    float maxScrollOffset() const;
    void SetScrollOffset(float offset);
    void ScrollToTop() { SetScrollOffset(0.0f); }
    void ScrollToBottom() { SetScrollOffset(maxScrollOffset()); }

    float scrollSensitivity() const { return scrollSensitivity_; }
    void SetScrollSensitivity(float unitsPerStep) { scrollSensitivity_ = unitsPerStep; }
    float decelerationRate() const { return decelerationRate_; }
    void SetDecelerationRate(float rate);
    // Units per second of the running fling (0 when none): positive moves towards the end.
    float velocity() const { return velocity_; }
    bool isMoving() const { return velocity_ != 0.0f; }

    Event<float>& onValueChanged() { return onValueChanged_; }

    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    void OnScroll(PointerEventData& eventData) override;
    void OnEnable() override;
    void OnUpdate() override;
    void OnLateUpdate() override;
    void OnRectSizeChanged() override;

    // The thinnest and shortest the bar gets, in canvas units.
    static constexpr float kBarWidth = 4.0f;
    static constexpr float kBarMinLength = 16.0f;

private:
    void MakeParts();
    RectTransform* viewport() const;
    // Where the pointer stands on the viewport, in its local space (y up); false when it cannot be placed.
    bool LocalY(const PointerEventData& eventData, const Vector2& screenPoint, float& y) const;
    // Stores the offset clamped, places the content and the bar; notifies on a change.
    void Apply(float offset);
    void PlaceBar();

    Handle<RectTransform> content_;
    Handle<Image> bar_;
    float offset_ = 0.0f;
    float scrollSensitivity_ = 40.0f;
    float decelerationRate_ = 0.135f;
    float velocity_ = 0.0f;
    // The drag: the pointer's local y and the offset at its start, the last step's for the fling's speed.
    bool dragging_ = false;
    float dragStartY_ = 0.0f;
    float dragStartOffset_ = 0.0f;
    float lastDragOffset_ = 0.0f;
    double lastDragTime_ = 0.0;
    float dragVelocity_ = 0.0f;
    Event<float> onValueChanged_;
};

}  // namespace Engine
