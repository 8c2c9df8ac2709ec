/*
 * Keeps one selected index and places a highlight under the matching child of `itemHolder`.
 * Clicks, a new volume and a view that blocks the current item go through SetIndex, whose event
 * reaches the group's own listener; that listener moves the highlight and raises the item's event.
 * SetWithoutNotify skips this path and places the highlight directly. Buttons are matched to
 * `childEvents` by name but clicks by position, so children and entries must keep the same order.
 */
#include "viewer/controls/SegmentButtonGroup.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "foundation/ExecuteHelper.h"
#include "foundation/IconButton.h"
#include "foundation/ScreenTracker.h"
#include "viewer/controls/SliderAnimation.h"
#include "viewer/render/ViewComponents.h"
#include "viewer/volume/VolumeComponent.h"

namespace Tavrisk {

using Engine::Vector3;

void SegmentButtonGroup::OnCreate() {
    ownListener_ = onValueChanged.AddListener([this](int i) { OnValueChanged(i); });
    viewportListener_ = ScreenTracker::OnViewportChanged().AddListener([this] { Refresh(); });
    activeListener_ =
        VolumeComponent::activeChanged().AddListener([this](bool on) { TrackActiveChanged(on); });
    viewListener_ = RenderViewSettings::OnScanViewChanged().AddListener(
        [this](RenderViewSettings::ScanViews v) { TrackScanViewChanged(v); });
}

void SegmentButtonGroup::OnDestroy() {
    onValueChanged.RemoveListener(ownListener_);
    ScreenTracker::OnViewportChanged().RemoveListener(viewportListener_);
    VolumeComponent::activeChanged().RemoveListener(activeListener_);
    RenderViewSettings::OnScanViewChanged().RemoveListener(viewListener_);
}

void SegmentButtonGroup::OnStart() {
    if (itemHolder)
        _layoutGroup = itemHolder->sceneObject().GetComponent<Engine::HorizontalLayoutGroup>();
    SetUpItems();
    _currentIndex = startingIndex;
    // The lambda reads the index when it runs, so a selection made later in this frame is the one
    // shown.
    StartRoutine(Tools::ExecuteHelper::ExecuteAtEndOfFrame([this] { Transition(_currentIndex); }));
}

void SegmentButtonGroup::OnEnable() {
    StartRoutine(Tools::ExecuteHelper::ExecuteAtEndOfFrame([this] { Transition(_currentIndex); }));
}

void SegmentButtonGroup::SetUpItems() {
    if (!itemHolder)
        return;
    for (int i = 0; i < itemHolder->childCount(); ++i) {
        Engine::SceneObject& child = itemHolder->GetChild(i)->sceneObject();
        Engine::Handle<IconButton> button = child.GetComponent<IconButton>();
        if (!button)
            button = child.AddComponent<IconButton>();
        const auto entry = std::find_if(childEvents.begin(), childEvents.end(),
                                        [&](const auto& e) { return e && e->name == child.name(); });
        if (entry != childEvents.end())
            (*entry)->button = button;
        Engine::Handle<Engine::Transform> item = child.transform().GetHandle<Engine::Transform>();
        // The listener looks up the child's place at each click, so children reordered after the
        // start select their present index.
        button->onClick().AddListener([this, item] {
            if (!item)
                return;
            SetIndex(item->GetSiblingIndex());
            RaiseClicked(_currentIndex);
        });
    }
}

void SegmentButtonGroup::RaiseClicked(int elementIndex) {
    if (elementIndex >= 0 && elementIndex < static_cast<int>(childEvents.size()) && childEvents[elementIndex])
        childEvents[static_cast<std::size_t>(elementIndex)]->onClicked.Invoke();
}

void SegmentButtonGroup::SetIndex(int value) {
    if (value == _currentIndex)
        return;
    // Stored before the event, so that listeners reading index() see the new value.
    _currentIndex = value;
    onValueChanged.Invoke(value);
}

void SegmentButtonGroup::SetWithoutNotify(int elementIndex) {
    _currentIndex = elementIndex;
    Transition(elementIndex);
}

void SegmentButtonGroup::Refresh() {
    Transition(_currentIndex);
}

void SegmentButtonGroup::OnValueChanged(int elementIndex) {
    if (animateTransitions && sceneObject().activeInHierarchy() &&
        (!useCustomAnimationTime || animationTime > 0)) {
        // Ends a slide still under way, which would otherwise pull the highlight against the new
        // one; a waiting end-of-frame placement is dropped too.
        StopAllRoutines();
        StartRoutine(Slide(elementIndex));
    } else {
        Transition(elementIndex);
    }
    RaiseClicked(elementIndex);
}

void SegmentButtonGroup::TrackActiveChanged(bool newScan) {
    if (newScan)
        SetIndex(startingIndex);
}

void SegmentButtonGroup::TrackScanViewChanged(RenderViewSettings::ScanViews newScanView) {
    if (!restrictedBasedOnView)
        return;
    int allowed = _currentIndex;
    bool currentAllowed = true;
    // Walking down from the last entry leaves the lowest permitted index in `allowed`. With three
    // entries, the current one 2 and a view that blocks 0 and 2, entry 1 is chosen. If all are
    // blocked, `allowed` is still the current index and SetIndex does nothing.
    for (int i = static_cast<int>(childEvents.size()) - 1; i >= 0; --i) {
        SegmentButtonItemEvent& item = *childEvents[static_cast<std::size_t>(i)];
        const auto& blocked = item.blackListedViews;
        const bool on = std::find(blocked.begin(), blocked.end(), newScanView) == blocked.end();
        if (item.button)
            item.button->SetInteractable(on);
        if (on)
            allowed = i;
        if (i == _currentIndex)
            currentAllowed = on;
    }
    if (!currentAllowed)
        SetIndex(allowed);
}

Engine::RectTransform* SegmentButtonGroup::Item(int elementIndex) const {
    if (!itemHolder || elementIndex < 0 || elementIndex >= itemHolder->childCount())
        return nullptr;
    return itemHolder->GetChild(elementIndex).As<Engine::RectTransform>().Get();
}

void SegmentButtonGroup::Transition(int elementIndex) {
    if (Engine::RectTransform* item = Item(elementIndex))
        MoveSelectedArea(item->position(), GetSelectedAreaWidth(item->sizeDelta().x));
}

float SegmentButtonGroup::GetSelectedAreaWidth(float childWidth) const {
    if (!_layoutGroup)
        return childWidth;
    const Engine::RectOffset& padding = _layoutGroup->padding();
    // The highlight is wider than the item by four thirds of the smaller side padding: paddings of
    // 6 and 9 make an item of 100 give 108.
    return childWidth + static_cast<float>(std::min(padding.left, padding.right)) / 3.0f * 4.0f;
}

void SegmentButtonGroup::MoveSelectedArea(const Vector3& newPosition, float newWidth) {
    if (!selectedArea)
        return;
    selectedArea->SetPosition(newPosition);
    selectedArea->SetSizeDelta(Engine::Vector2(newWidth, selectedArea->sizeDelta().y));
}

Engine::Routine SegmentButtonGroup::Slide(int elementIndex) {
    Engine::RectTransform* target = Item(elementIndex);
    if (!target || !selectedArea)
        co_return;
    float timer = 0.0f;
    const float end = Detail::SlideTime(useCustomAnimationTime, animationTime);
    // Starts from where the highlight is, so a slide cut short by another selection goes on
    // without a jump.
    const float startX = selectedArea->position().x;
    const float endX = target->position().x;
    const float startWidth = selectedArea->sizeDelta().x;
    const float endWidth = GetSelectedAreaWidth(target->sizeDelta().x);
    // A raw pointer could dangle across the waits, so the loop holds a handle and tests it each
    // frame.
    Engine::Handle<Engine::RectTransform> item = target->GetHandle<Engine::RectTransform>();
    while (timer < end && item && selectedArea) {
        timer += static_cast<float>(Engine::Time::deltaTime());
        // At 0.05 of 0.2 seconds the fraction 0.25 is eased to about 0.156, so a move from x 100
        // to 300 stands near 131. The step that reaches or passes `end` gives 1, which lands the
        // highlight on its end values.
        const float s = Detail::SlideFraction(timer, end);
        MoveSelectedArea(Vector3(startX + s * (endX - startX), item->position().y, 0.0f),
                         startWidth + s * (endWidth - startWidth));
        co_await Engine::NextFrame();
    }
}

}  // namespace Tavrisk
