/*
 * Scrolls a content rectangle inside a masked viewport by moving its anchored y. Wheel, drag,
 * fling and direct calls all end in Apply, which clamps the offset, moves the content, places the
 * bar and raises the change event. MakeParts builds the child objects on first need. During a drag
 * the moves keep a smoothed speed, which the release hands to velocity_ and OnUpdate then spends
 * frame by frame. OnLateUpdate and OnRectSizeChanged apply the current offset again, so that it
 * fits after the content or the viewport has changed size.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransformUtility.h"

namespace Engine {
namespace {

// Below this speed (units per second) a fling has stopped.
constexpr float kStopSpeed = 1.0f;
// A drag held still this long before its release throws nothing.
constexpr double kFlingHold = 0.1;

}  // namespace

RectTransform* ScrollView::viewport() const {
    return dynamic_cast<RectTransform*>(&transform());
}

const Handle<RectTransform>& ScrollView::content() {
    MakeParts();
    return content_;
}

const Handle<Image>& ScrollView::scrollBar() {
    MakeParts();
    return bar_;
}

void ScrollView::MakeParts() {
    // content_ doubles as the mark that the parts exist. Without a RectTransform nothing is made,
    // and content() returns an empty handle.
    if (content_ || !viewport())
        return;
    SceneObject& object = sceneObject();
    // Opaque: the mask's shape is what of its graphic is not transparent; the mask keeps it unseen.
    if (!object.GetComponent<Graphic>())
        object.AddComponent<Image>();
    // A mask that is already on the object keeps its own showMaskGraphic.
    if (!object.GetComponent<Mask>())
        object.AddComponent<Mask>()->SetShowMaskGraphic(false);

    Handle<SceneObject> contentObject =
        object.scene().CreateObject<RectTransform>("Content", object.GetHandle());
    contentObject->SetLayer(object.layer());
    content_ = contentObject->transform().GetHandle<RectTransform>();
    // Stretched across the top edge, so a sizeDelta.x of 0 means the viewport's width. With the
    // pivot at the top as well, the anchored y is the scroll offset itself.
    content_->SetAnchors(Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f));
    content_->SetPivot(Vector2(0.5f, 1.0f));
    content_->SetSizeDelta(Vector2(0.0f, viewportHeight()));
    content_->SetAnchoredPosition(Vector2::zero);

    // Last under the viewport, so that it draws over the rows.
    Handle<SceneObject> barObject =
        object.scene().CreateObject<RectTransform>("Scroll Bar", object.GetHandle());
    barObject->SetLayer(object.layer());
    auto& barRect = dynamic_cast<RectTransform&>(barObject->transform());
    barRect.SetAnchors(Vector2(1.0f, 1.0f), Vector2(1.0f, 1.0f));
    barRect.SetPivot(Vector2(1.0f, 1.0f));
    bar_ = barObject->AddComponent<Image>();
    bar_->SetColor(Color(0.5f, 0.5f, 0.5f, 0.6f));
    bar_->SetRaycastTarget(false);
    PlaceBar();
}

float ScrollView::contentHeight() const {
    return content_ ? content_->rect().height : 0.0f;
}

void ScrollView::SetContentHeight(float height) {
    content()->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, std::max(0.0f, height));
    // Clamps again at once: in a viewport of 200, an offset of 300 drops to 200 when the content
    // shrinks to 400.
    Apply(offset_);
}

float ScrollView::viewportHeight() const {
    const RectTransform* v = viewport();
    return v ? v->rect().height : 0.0f;
}

float ScrollView::maxScrollOffset() const {
    return std::max(0.0f, contentHeight() - viewportHeight());
}

void ScrollView::SetScrollOffset(float offset) {
    // Cleared before Apply, so that a listener of onValueChanged already sees isMoving() as false.
    velocity_ = 0.0f;
    Apply(offset);
}

void ScrollView::SetDecelerationRate(float rate) {
    // A rate above 1 would make a fling speed up; 0 ends it on its first step.
    decelerationRate_ = std::clamp(rate, 0.0f, 1.0f);
}

void ScrollView::Apply(float offset) {
    MakeParts();
    // An infinite or NaN offset counts as 0, the top.
    const float clamped = std::clamp(std::isfinite(offset) ? offset : 0.0f, 0.0f, maxScrollOffset());
    const bool changed = clamped != offset_;
    offset_ = clamped;
    // Compares with the content's real position, so content that was moved from elsewhere is put
    // back even if the offset is unchanged.
    if (content_ && content_->anchoredPosition().y != offset_)
        content_->SetAnchoredPosition(Vector2(content_->anchoredPosition().x, offset_));
    PlaceBar();
    // Raised last, when offset, content and bar agree, so a listener may read or set the offset
    // from here.
    if (changed)
        onValueChanged_.Invoke(offset_);
}

void ScrollView::PlaceBar() {
    if (!bar_)
        return;
    const float view = viewportHeight();
    const float total = contentHeight();
    // Also keeps the divisions below from a zero: total and total - view are both positive past
    // this point.
    const bool needed = total > view && view > 0.0f;
    if (bar_->isEnabled() != needed)
        bar_->SetEnabled(needed);
    if (!needed)
        return;
    // A view of 200 on a total of 800 gives a bar of 50 and a travel of 150; offset 300 of 600
    // then puts it 75 below the top. The inner min keeps the lower bound from exceeding the upper
    // one in a viewport shorter than kBarMinLength.
    const float length = std::clamp(view * view / total, std::min(kBarMinLength, view), view);
    const float travel = view - length;
    const float max = total - view;
    auto* rect = dynamic_cast<RectTransform*>(&bar_->transform());
    rect->SetSizeDelta(Vector2(kBarWidth, length));
    rect->SetAnchoredPosition(Vector2(0.0f, -travel * (offset_ / max)));
}

// Measured on the viewport, which stays still while the content scrolls, so the scrolling does not
// feed back into the drag.
bool ScrollView::LocalY(const PointerEventData& eventData, const Vector2& screenPoint, float& y) const {
    const RectTransform* v = viewport();
    Vector2 local;
    if (!v || !RectTransformUtility::ScreenPointToLocalPointInRectangle(*v, screenPoint,
                                                                        eventData.pressEventCamera(), local))
        return false;
    y = local.y;
    return true;
}

void ScrollView::OnInitializePotentialDrag(PointerEventData& eventData) {
    (void)eventData;
    // A press catches a running fling where it stands.
    velocity_ = 0.0f;
}

void ScrollView::OnBeginDrag(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left)
        return;
    // From the press: the content moves with the pointer from where it went down.
    float y = 0.0f;
    // Checked before any state is set: if it fails, dragging_ stays false and OnDrag and OnEndDrag
    // ignore the rest of the gesture.
    if (!LocalY(eventData, eventData.pressPosition, y))
        return;
    dragging_ = true;
    velocity_ = 0.0f;
    dragStartY_ = y;
    dragStartOffset_ = offset_;
    lastDragOffset_ = offset_;
    lastDragTime_ = Time::time();
    dragVelocity_ = 0.0f;
}

void ScrollView::OnDrag(PointerEventData& eventData) {
    float y = 0.0f;
    if (!dragging_ || !LocalY(eventData, eventData.position, y))
        return;
    // The content follows the pointer: moving it up shows later rows.
    Apply(dragStartOffset_ + (y - dragStartY_));
    const double now = Time::time();
    // Moves at an unchanged clock reading would divide by zero; lastDragOffset_ stays, so their
    // distance counts at the next reading.
    if (now > lastDragTime_) {
        const float speed = static_cast<float>((offset_ - lastDragOffset_) / (now - lastDragTime_));
        // Leans on the newest step but evens out jitter: 100 followed by a step at 600 gives 500.
        dragVelocity_ = 0.8f * speed + 0.2f * dragVelocity_;
        lastDragOffset_ = offset_;
        lastDragTime_ = now;
    }
}

void ScrollView::OnEndDrag(PointerEventData& eventData) {
    (void)eventData;
    if (!dragging_)
        return;
    dragging_ = false;
    // lastDragTime_ only advances with a drag step, so its age tells how long the pointer has
    // rested.
    velocity_ = Time::time() - lastDragTime_ > kFlingHold ? 0.0f : dragVelocity_;
    if (std::abs(velocity_) < kStopSpeed)
        velocity_ = 0.0f;
}

void ScrollView::OnScroll(PointerEventData& eventData) {
    eventData.used = true;
    // A positive wheel delta lowers the offset: one step at a sensitivity of 40 goes from 100 to
    // 60. SetScrollOffset also ends a running fling.
    SetScrollOffset(offset_ - eventData.scrollDelta.y * scrollSensitivity_);
}

void ScrollView::OnEnable() {
    MakeParts();
    Apply(offset_);
}

void ScrollView::OnUpdate() {
    if (velocity_ == 0.0f || dragging_)
        return;
    const float dt = static_cast<float>(Time::deltaTime());
    // While the clock stands still the fling keeps its speed and requests no frame.
    if (dt <= 0.0f)
        return;
    Application::RequestFrame();
    // The power makes the slowdown independent of the frame rate: two steps of half a second
    // multiply to the same factor as one of a second.
    velocity_ *= std::pow(decelerationRate_, dt);
    const float target = offset_ + velocity_ * dt;
    // Apply clamps, so an offset_ that differs from target afterwards shows that an end was
    // reached.
    Apply(target);
    // An end stops it, as does slowing below a crawl.
    if (offset_ != target || std::abs(velocity_) < kStopSpeed)
        velocity_ = 0.0f;
}

void ScrollView::OnLateUpdate() {
    // The content may have grown or shrunk this frame.
    Apply(offset_);
}

void ScrollView::OnRectSizeChanged() {
    Apply(offset_);
}

}  // namespace Engine
