#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "foundation/IconButton.h"
#include "tests/support/UiFixture.h"
#include "viewer/controls/SegmentButtonGroup.h"
#include "viewer/controls/SliderRange.h"
#include "viewer/controls/TransparentRangeSlider.h"
#include "viewer/controls/TransparentSlider.h"
#include "viewer/render/RenderViewSettings.h"
#include "viewer/render/ViewComponents.h"
#include "viewer/volume/VolumeComponent.h"

namespace Tavrisk {
namespace {

using Engine::EventSystem;
using Engine::Handle;
using Engine::RectTransform;
using Engine::SceneObject;
using Engine::Vector2;
using Views = RenderViewSettings::ScanViews;

// ---- Segment buttons ----

// Three 100-wide items at x 100, 200 and 300 under a holder, with a highlight.
class SegmentButtonGroupTest : public Engine::Testing::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        Handle<SceneObject> holder = MakeRect("items", Vector2(100, 100), Vector2(300, 40));
        for (int i = 0; i < 3; ++i) {
            const std::string name = "item" + std::to_string(i);
            MakeImage(name, Vector2(100.0f * i, 0), Vector2(100, 40), holder);
        }
        Handle<SceneObject> groupObject = MakeRect("group", Vector2(0, 0), Vector2(10, 10));
        group = groupObject->AddComponent<SegmentButtonGroup>();
        group->itemHolder = holder->transform().GetHandle<RectTransform>();
        group->selectedArea =
            MakeRect("highlight", Vector2(0, 0), Vector2(10, 40))->transform().GetHandle<RectTransform>();
        group->startingIndex = 1;
        for (int i = 0; i < 3; ++i) {
            group->childEvents.push_back(
                std::make_unique<SegmentButtonGroup::SegmentButtonItemEvent>("item" + std::to_string(i)));
            group->childEvents.back()->onClicked.AddListener([this, i] { clicked.push_back(i); });
        }
        group->onValueChanged.AddListener([this](int i) { changes.push_back(i); });
        Step();
    }
    Vector2 ItemCentre(int i) const { return Vector2(150.0f + 100.0f * i, 120); }
    float HighlightX() const { return group->selectedArea->position().x; }

    Handle<SegmentButtonGroup> group;
    std::vector<int> clicked, changes;
};

TEST_F(SegmentButtonGroupTest, StartsAtItsStartingIndexAndSlidesToAClickedItem) {
    EXPECT_EQ(group->index(), 1);
    EXPECT_TRUE(changes.empty());
    EXPECT_FLOAT_EQ(HighlightX(), 200.0f);  // placed at the end of the first frame
    for (const auto& e : group->childEvents)
        EXPECT_TRUE(e->button);

    // A click on another item: the index changes once, the item's own event is raised twice.
    EventSystem::current().Tap(ItemCentre(2));
    EXPECT_EQ(changes, std::vector<int>{2});
    EXPECT_EQ(clicked, (std::vector<int>{2, 2}));
    // The highlight slides with smoothstep easing over 0.2 s.
    Step(0.1);
    EXPECT_GT(HighlightX(), 200.0f);
    EXPECT_LT(HighlightX(), 300.0f);
    StepFrames(20);
    EXPECT_FLOAT_EQ(HighlightX(), 300.0f);

    // A click on the selected item raises its event once and changes nothing.
    clicked.clear();
    EventSystem::current().Tap(ItemCentre(2));
    EXPECT_EQ(clicked, std::vector<int>{2});
    EXPECT_EQ(changes.size(), 1u);

    // A new volume brings back the starting index; a volume turning inactive does not.
    VolumeComponent::activeChanged().Invoke(false);
    EXPECT_EQ(group->index(), 2);
    VolumeComponent::activeChanged().Invoke(true);
    EXPECT_EQ(group->index(), 1);
}

TEST_F(SegmentButtonGroupTest, WithoutAnimationTheHighlightJumps) {
    group->useCustomAnimationTime = true;
    group->animationTime = 0;
    group->SetIndex(0);
    EXPECT_FLOAT_EQ(HighlightX(), 100.0f);
    group->SetWithoutNotify(2);
    EXPECT_FLOAT_EQ(HighlightX(), 300.0f);
    EXPECT_EQ(changes, std::vector<int>{0});
}

TEST_F(SegmentButtonGroupTest, AViewThatDisablesTheCurrentItemMovesToTheLowestAllowed) {
    group->restrictedBasedOnView = true;
    group->childEvents[0]->blackListedViews = {Views::VOLUME};
    group->childEvents[1]->blackListedViews = {Views::VOLUME, Views::SAGITTAL};
    group->childEvents[2]->blackListedViews = {Views::SAGITTAL};
    RenderViewSettings::OnScanViewChanged().Invoke(Views::VOLUME);
    EXPECT_EQ(group->index(), 2);
    EXPECT_FALSE(group->childEvents[0]->button->interactable());
    EXPECT_TRUE(group->childEvents[2]->button->interactable());

    // Every item disabled: the index stays.
    group->childEvents[0]->blackListedViews = {Views::SAGITTAL};
    RenderViewSettings::OnScanViewChanged().Invoke(Views::SAGITTAL);
    EXPECT_EQ(group->index(), 2);
    RenderViewSettings::OnScanViewChanged().Invoke(Views::CORONAL);
    EXPECT_TRUE(group->childEvents[1]->button->interactable());
    EXPECT_EQ(group->index(), 2);
}

// ---- Range slider ----

// A 200 x 20 range slider at (100, 100) on 0..10 with values 2 and 6: handles 10 wide, the fill between.
class SliderRangeTest : public Engine::Testing::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        slider = MakeControl<TransparentRangeSlider>("range", Vector2(100, 100), Vector2(200, 20));
        const Handle<SceneObject> own = slider->sceneObject().GetHandle();
        Handle<SceneObject> fillArea = MakeRect("fillArea", Vector2(0, 0), Vector2(200, 20), own);
        fill =
            MakeImage("fill", Vector2(0, 0), Vector2(0, 0), fillArea)->transform().GetHandle<RectTransform>();
        fill->SetPivot(Vector2(0.5f, 0.5f));
        Handle<SceneObject> handleArea = MakeRect("handleArea", Vector2(0, 0), Vector2(200, 20), own);
        lower = MakeHandle("lower", handleArea);
        upper = MakeHandle("upper", handleArea);
        slider->SetFillRect(fill);
        slider->SetHandleRect(lower);
        slider->SetHandleMaxRect(upper);
        slider->SetMaxValue(10);
        slider->SetWithoutNotify(2, 6);
        lowText = MakeRect("low", Vector2(0, 0), Vector2(50, 20))->AddComponent<Engine::Text>();
        highText = MakeRect("high", Vector2(0, 0), Vector2(50, 20))->AddComponent<Engine::Text>();
        slider->displayTextLower = lowText;
        slider->displayTextUpper = highText;
        slider->background =
            MakeRect("bg", Vector2(0, 0), Vector2(200, 16), own)->transform().GetHandle<RectTransform>();
        slider->backgroundMaskLower =
            MakeRect("bgl", Vector2(0, 0), Vector2(1, 1))->transform().GetHandle<RectTransform>();
        slider->backgroundMaskUpper =
            MakeRect("bgu", Vector2(0, 0), Vector2(1, 1))->transform().GetHandle<RectTransform>();
        slider->onValueChanged.AddListener([this](float v) { lows.push_back(v); });
        slider->onValueMaxChanged.AddListener([this](float v) { highs.push_back(v); });
        Step();
    }
    Handle<RectTransform> MakeHandle(const std::string& name, const Handle<SceneObject>& parent) {
        auto rect =
            MakeImage(name, Vector2(0, 0), Vector2(10, 20), parent)->transform().GetHandle<RectTransform>();
        rect->SetPivot(Vector2(0.5f, 0.5f));
        return rect;
    }
    // The screen point at value v along the track.
    static Vector2 At(float v) { return Vector2(100 + 20 * v, 110); }

    Handle<TransparentRangeSlider> slider;
    Handle<RectTransform> fill, lower, upper;
    Handle<Engine::Text> lowText, highText;
    std::vector<float> lows, highs;
};

TEST_F(SliderRangeTest, APressOnTheTrackMovesTheNearerEndOrGrabsTheWindow) {
    EXPECT_EQ(fill->anchorMin(), Vector2(0.2f, 0));
    EXPECT_EQ(fill->anchorMax(), Vector2(0.6f, 1));
    EXPECT_EQ(upper->anchorMin(), Vector2(0.6f, 0));

    EventSystem& events = EventSystem::current();
    events.DragPath(At(8), At(8), 1);  // no handle there: the upper end moves to it
    EXPECT_EQ(highs, std::vector<float>{8});
    EXPECT_EQ(slider->selectedHandle(), SliderRange::Handle::MAX);

    // Inside the window: the whole window follows, keeping its width, and stops at the end.
    events.DragPath(At(4), At(4), 1);
    EXPECT_EQ(slider->selectedHandle(), SliderRange::Handle::DRAG);
    EXPECT_FLOAT_EQ(slider->value(), 2);
    events.DragPath(At(5), At(9.5f), 3);
    EXPECT_FLOAT_EQ(slider->value(), 4);
    EXPECT_FLOAT_EQ(slider->valueMax(), 10);
}

TEST_F(SliderRangeTest, AWindowDraggedPastItsOldUpperValueKeepsItsWidth) {
    slider->SetWithoutNotify(2, 3);
    EventSystem& events = EventSystem::current();
    // Grab the window's centre and jump far right in one move: the lower end must not stay at the old upper.
    events.PointerDown(1, At(2.5f), true);
    events.PointerMove(1, At(8.5f), true);
    events.PointerUp(1, At(8.5f), true);
    EXPECT_FLOAT_EQ(slider->value(), 8);
    EXPECT_FLOAT_EQ(slider->valueMax(), 9);
}

TEST_F(SliderRangeTest, ValuesStayInOrderAndRoundWithWholeNumbers) {
    slider->SetWholeNumbers(true);
    slider->SetValue(2.5f);
    EXPECT_EQ(slider->value(), 2);
    slider->SetValue(9);  // above the upper value
    EXPECT_EQ(slider->value(), 6);
    slider->SetValueMax(1);  // below the lower value
    EXPECT_EQ(slider->valueMax(), 6);
    // A new limit applies both values again.
    slider->SetMaxValue(5);
    EXPECT_EQ(slider->valueMax(), 5);
    EXPECT_EQ(slider->value(), 5);
    EXPECT_EQ(slider->normalizedValue(), 1.0f);
}

TEST_F(SliderRangeTest, TheTransparentRangeSliderSlidesAndShowsItsValues) {
    slider->AnimateValueChange(4.25f, 8);
    // Listeners have the targets at once; the shown values follow.
    EXPECT_EQ(lows, std::vector<float>{4.25f});
    EXPECT_EQ(highs, std::vector<float>{8});
    EXPECT_LT(slider->value(), 4.25f);
    StepFrames(15);
    EXPECT_FLOAT_EQ(slider->value(), 4.25f);
    EXPECT_FLOAT_EQ(slider->valueMax(), 8);
    EXPECT_EQ(lows.size(), 1u);
    EXPECT_EQ(lowText->text(), "4.3");  // one decimal, midpoints away from zero
    EXPECT_EQ(highText->text(), "8");
    EXPECT_EQ(slider->backgroundMaskLower->sizeDelta(), Vector2(200 * 0.425f, 16));
    EXPECT_EQ(slider->backgroundMaskUpper->sizeDelta(), Vector2(200 * 0.2f, 16));
    EXPECT_EQ(slider->backgroundMaskLower->pivot(), Vector2(1, 0.5f));

    // Inactive: the values are taken at once.
    slider->sceneObject().SetActive(false);
    slider->AnimateValueChange(1, 2);
    EXPECT_FLOAT_EQ(slider->value(), 1);
    EXPECT_EQ(highs.back(), 2);
}

// ---- Transparent slider ----

class TransparentSliderTest : public Engine::Testing::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        {
            // Built whole before its creation step, as a scene holds it.
            Engine::Scene::BuildScope scope(scene());
            Build();
        }
        slider->onValueChanged().AddListener([this](float v) { seen.push_back(v); });
        Step();
    }
    void Build() {
        slider = MakeControl<TransparentSlider>("slider", Vector2(100, 100), Vector2(200, 20));
        const Handle<SceneObject> own = slider->sceneObject().GetHandle();
        slider->displayText =
            MakeRect("text", Vector2(0, 0), Vector2(50, 20), own)->AddComponent<Engine::Text>();
        slider->backgroundMask =
            MakeRect("mask", Vector2(0, 0), Vector2(1, 1))->transform().GetHandle<RectTransform>();
        slider->fillMask =
            MakeRect("fillMask", Vector2(0, 0), Vector2(1, 20), own)->transform().GetHandle<RectTransform>();
        slider->SetMinValue(-1);
    }
    Handle<TransparentSlider> slider;
    std::vector<float> seen;
};

TEST_F(TransparentSliderTest, AnimatesAfterAnnouncingTheTargetOnce) {
    slider->AnimateValueChange(0.5f);
    EXPECT_EQ(seen, std::vector<float>{0.5f});
    Step(0.1);
    const float halfway = slider->value();
    EXPECT_GT(halfway, 0.0f);
    EXPECT_LT(halfway, 0.5f);
    StepFrames(12);
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(slider->displayText->text(), "0.5");
    // The fill mask covers the value's fraction of the background mask (the slider's size).
    EXPECT_EQ(slider->backgroundMask->sizeDelta(), Vector2(200, 20));
    EXPECT_FLOAT_EQ(slider->fillMask->sizeDelta().x, 150.0f);
    EXPECT_EQ(slider->fillMask->pivot(), Vector2(1, 0.5f));

    // A second slide stops the first.
    slider->AnimateValueChange(-1);
    slider->AnimateValueChange(0.25f);
    StepFrames(15);
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
    EXPECT_EQ(seen, (std::vector<float>{0.5f, -1.0f, 0.25f}));
    // Whole numbers show as they are.
    slider->SetWholeNumbers(true);
    slider->SetValue(1);
    EXPECT_EQ(slider->displayText->text(), "1");
}

TEST_F(TransparentSliderTest, AnInactiveSliderTakesTheValueAtOnce) {
    slider->sceneObject().SetActive(false);
    slider->AnimateValueChange(-0.75f);
    EXPECT_FLOAT_EQ(slider->value(), -0.75f);
    EXPECT_EQ(seen, std::vector<float>{-0.75f});
    EXPECT_EQ(slider->displayText->text(), "-0.8");
}

}  // namespace
}  // namespace Tavrisk
