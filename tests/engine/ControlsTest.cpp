/*
 * Exercises buttons, toggles, canvas groups and layout groups on a canvas, mostly by sending
 * pointer events through the current event system or by asking a control to click itself. A click
 * goes through a hit test, so the placement of rectangles, covering images and group flags all
 * decide whether it arrives. Results are read back from a click counter, a control's selection
 * state or the corners of a laid-out rectangle. Positions are given from the lower-left corner,
 * with y growing upwards.
 */
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Toggle.h"
#include "tests/support/UiFixture.h"

namespace Engine {
namespace {

using State = Selectable::SelectionState;

class ControlsTest : public Testing::UiFixture {
protected:
    // The base set-up has to run before the inherited helpers make anything. The button covers x
    // 100 to 300 and y 100 to 180, which the pointer positions in the tests depend on.
    void SetUp() override {
        UiFixture::SetUp();
        panel = MakeRect("panel", Vector2(0, 0), Vector2(800, 600));
        button = MakeControl<Button>("button", Vector2(100, 100), Vector2(200, 80), panel);
        button->onClick().AddListener([this] { ++clicks; });
    }

    EventSystem& events() { return EventSystem::current(); }

    Handle<SceneObject> panel;
    Handle<Button> button;
    int clicks = 0;
};

TEST_F(ControlsTest, PressAndReleaseOverAButtonClicksOnce) {
    EXPECT_TRUE(button->Click());
    EXPECT_EQ(clicks, 1);

    events().PointerDown(3, Vector2(150, 120), true);
    EXPECT_EQ(button->currentSelectionState(), State::Pressed);
    EXPECT_EQ(clicks, 1);
    // A different point from the press but still on the button: what counts is that both ends hit
    // the same control, not that the pointer stayed still.
    events().PointerUp(3, Vector2(290, 170), true);
    EXPECT_EQ(clicks, 2);

    // Released off the button: no click.
    events().PointerDown(3, Vector2(150, 120), true);
    events().PointerUp(3, Vector2(500, 500), true);
    EXPECT_EQ(clicks, 2);
    // Pressed off the button and released over it: no click either.
    events().PointerDown(3, Vector2(500, 500), true);
    events().PointerUp(3, Vector2(150, 120), true);
    EXPECT_EQ(clicks, 2);
}

TEST_F(ControlsTest, NoClickWhenNotInteractable) {
    button->SetInteractable(false);
    EXPECT_EQ(button->currentSelectionState(), State::Disabled);
    button->Click();
    button->Press();
    EXPECT_EQ(clicks, 0);

    button->SetInteractable(true);
    // The group sits on the parent panel. The button's own flag is true again, yet the group above
    // it is enough to make it non-interactable.
    auto group = panel->AddComponent<CanvasGroup>();
    group->SetInteractable(false);
    EXPECT_FALSE(button->IsInteractable());
    button->Click();
    EXPECT_EQ(clicks, 0);

    // A group that ignores its parents lets its own flag decide.
    auto inner = button->sceneObject().AddComponent<CanvasGroup>();
    inner->SetIgnoreParentGroups(true);
    EXPECT_TRUE(button->IsInteractable());
    // With the inner group out of play, the panel's flag counts again and blocks the button.
    inner->SetEnabled(false);  // a switched-off group does not count
    EXPECT_FALSE(button->IsInteractable());
    group->SetInteractable(true);
    button->Click();
    EXPECT_EQ(clicks, 1);

    // An inactive button gets nothing.
    button->sceneObject().SetActive(false);
    button->Click();
    EXPECT_EQ(clicks, 1);
}

TEST_F(ControlsTest, NestedGroupsCombineOpacityAndHitTests) {
    auto outer = panel->AddComponent<CanvasGroup>();
    outer->SetAlpha(0.5f);
    auto inner = button->sceneObject().AddComponent<CanvasGroup>();
    inner->SetAlpha(0.5f);
    // Opacities multiply along the parents: 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(button->transform()), 0.25f);

    // A cover over the button that lets the pointer through reaches the button beneath.
    Handle<SceneObject> cover = MakeImage("cover", Vector2(0, 0), Vector2(800, 600));
    // False means that the press did not reach the button. The cover takes it, so no click is
    // raised, even though the button itself is interactable.
    EXPECT_FALSE(button->Click());
    EXPECT_EQ(clicks, 0);
    auto coverGroup = cover->AddComponent<CanvasGroup>();
    coverGroup->SetBlocksRaycasts(false);
    EXPECT_TRUE(button->Click());
    EXPECT_EQ(clicks, 1);
}

TEST_F(ControlsTest, StatesFollowThePointerAndTheSelection) {
    const Vector2 over = button->ScreenPoint();
    events().PointerMove(EventSystem::kMousePointerId, over, false);
    EXPECT_EQ(button->currentSelectionState(), State::Highlighted);
    events().PointerDown(EventSystem::kMousePointerId, over, false);
    EXPECT_EQ(button->currentSelectionState(), State::Pressed);
    events().PointerUp(EventSystem::kMousePointerId, over, false);
    // The pointer is still over the button, so being selected takes precedence over being
    // highlighted.
    EXPECT_EQ(button->currentSelectionState(), State::Selected);
    EXPECT_EQ(events().currentSelectedGameObject(), button->sceneObject().GetHandle());

    // A press on nothing selectable drops the selection.
    events().PointerMove(EventSystem::kMousePointerId, Vector2(700, 500), false);
    events().PointerDown(EventSystem::kMousePointerId, Vector2(700, 500), false);
    EXPECT_EQ(button->currentSelectionState(), State::Normal);
    EXPECT_FALSE(events().currentSelectedGameObject());
}

TEST_F(ControlsTest, ToggleRaisesOnlyOnChange) {
    auto toggle = MakeControl<Toggle>("toggle", Vector2(400, 100), Vector2(50, 50), panel);
    Handle<SceneObject> check =
        MakeImage("check", Vector2(0, 0), Vector2(50, 50), toggle->sceneObject().GetHandle());
    toggle->SetGraphic(check->GetComponent<Image>());
    std::vector<bool> changes;
    // The listener refers to locals of this test, so the toggle must not change after they are
    // gone.
    toggle->onValueChanged().AddListener([&](bool on) {
        EXPECT_EQ(toggle->isOn(), on);  // stored before the event
        changes.push_back(on);
    });
    // The toggle starts off, and linking the graphic alone is enough to hide it.
    EXPECT_FLOAT_EQ(check->GetComponent<Image>()->canvasAlpha(), 0.0f);

    EXPECT_TRUE(toggle->Click());  // the check graphic is the toggle's child: the press reaches the toggle
    EXPECT_TRUE(toggle->isOn());
    EXPECT_FLOAT_EQ(check->GetComponent<Image>()->canvasAlpha(), 1.0f);
    // Already on, so no event. The next call does change the value but raises none by design.
    // Together with the clicks and the last call, the recorded events are true, true, false.
    toggle->SetIsOn(true);
    toggle->SetIsOnWithoutNotify(false);
    EXPECT_FALSE(toggle->isOn());
    toggle->Click();
    toggle->SetIsOn(false);
    EXPECT_EQ(changes, (std::vector<bool>{true, true, false}));

    toggle->SetInteractable(false);
    toggle->Click();
    EXPECT_FALSE(toggle->isOn());
}

TEST_F(ControlsTest, LayoutGroupPlacesChildrenAfterAForcedRebuild) {
    Handle<SceneObject> row = MakeRect("row", Vector2(0, 0), Vector2(400, 100));
    auto layout = row->AddComponent<HorizontalLayoutGroup>();
    layout->SetPadding(RectOffset{10, 20, 5, 15});
    layout->SetSpacing(6);
    // With control and expansion off, the children keep their own sizes and the group only
    // positions them.
    layout->SetChildControlWidth(false);
    layout->SetChildControlHeight(false);
    layout->SetChildForceExpandWidth(false);
    layout->SetChildForceExpandHeight(false);
    layout->SetChildAlignment(TextAnchor::MiddleLeft);
    Handle<SceneObject> a = MakeRect("a", Vector2(300, 300), Vector2(50, 40), row);
    // Placed between the other two to show that an inactive child takes up neither width nor
    // spacing: b starts at 10 + 50 + 6 = 66.
    Handle<SceneObject> hidden = MakeRect("hidden", Vector2(0, 0), Vector2(70, 40), row);
    hidden->SetActive(false);
    Handle<SceneObject> b = MakeRect("b", Vector2(300, 300), Vector2(80, 20), row);

    LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(row));
    // In the row's space (lower-left corner at 0, 0): a starts after the left padding, b after a and one
    // spacing; both centred between the top (100 - 5) and bottom (15) padding.
    EXPECT_EQ(RectOf(a).GetWorldCorners()[0], Vector3(10, 35, 0));
    EXPECT_EQ(RectOf(b).GetWorldCorners()[0], Vector3(66, 45, 0));
    EXPECT_FLOAT_EQ(layout->preferredSize(0), 10 + 50 + 6 + 80 + 20);

    // Controlling and expanding the width shares the row's inner width (370 - 6) between the two.
    layout->SetChildControlWidth(true);
    layout->SetChildForceExpandWidth(true);
    layout->SetChildAlignment(TextAnchor::UpperRight);
    // Starting from the canvas also reaches the row below it.
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(canvasObject()));
    // 364 / 2 = 182 for each. The second ends at 10 + 182 + 6 + 182 = 380, and with upper
    // alignment its top is at 100 - 5 = 95.
    EXPECT_EQ(RectOf(a).rect().size(), Vector2(182, 40));
    EXPECT_EQ(RectOf(b).GetWorldCorners()[2], Vector3(380, 95, 0));

    // A vertical group stacks from the top.
    Handle<SceneObject> column = MakeRect("column", Vector2(500, 0), Vector2(100, 300));
    auto stack = column->AddComponent<VerticalLayoutGroup>();
    stack->SetChildForceExpandHeight(false);
    stack->SetChildControlHeight(false);
    stack->SetSpacing(10);
    Handle<SceneObject> first = MakeRect("first", Vector2(0, 0), Vector2(30, 50), column);
    Handle<SceneObject> second = MakeRect("second", Vector2(0, 0), Vector2(30, 60), column);
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(column));
    EXPECT_EQ(RectOf(first).GetWorldCorners()[1], Vector3(500, 300, 0));
    // From the top at 300: 50 for the first, 10 of spacing and 60 for the second leave its lower
    // edge at 180.
    EXPECT_EQ(RectOf(second).GetWorldCorners()[0], Vector3(500, 180, 0));
    EXPECT_EQ(RectOf(second).rect().size(), Vector2(100, 60));  // width controlled and expanded
}

}  // namespace
}  // namespace Engine
