#include <gtest/gtest.h>

#include <vector>

#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "tests/support/UiFixture.h"
#include "viewer/controls/MouseOverHandle.h"
#include "viewer/controls/Picker1D.h"
#include "viewer/controls/Picker2D.h"
#include "viewer/controls/SimpleWindow.h"
#include "viewer/controls/SliderSnap.h"

namespace Tavrisk {
namespace {

using Engine::EventSystem;
using Engine::Handle;
using Engine::RectTransform;
using Engine::SceneObject;
using Engine::Vector2;

// Pickers on a 200 x 100 image at (100, 100), its pivot at the lower-left corner, with a handle inside.
class PickerTest : public Engine::Testing::UiFixture {
protected:
    template <class P>
    Handle<P> MakePicker() {
        Handle<P> picker = MakeControl<P>("picker", Vector2(100, 100), Vector2(200, 100));
        handle = MakeRect("handle", Vector2(0, 0), Vector2(4, 4), picker->sceneObject().GetHandle())
                     ->transform()
                     .template GetHandle<RectTransform>();
        picker->SetHandleRect(handle);
        return picker;
    }
    static void DragAt(const Vector2& from, const Vector2& to, int steps = 2) {
        EventSystem::current().DragPath(from, to, steps);
    }

    Handle<RectTransform> handle;
};

TEST_F(PickerTest, ReversedPickerMapsTheLeftEdgeToTheMaximum) {
    Handle<Picker1D> picker = MakePicker<Picker1D>();
    picker->SetMaxValue(10);
    picker->SetDirection(Picker1D::Direction::RightToLeft);
    std::vector<float> seen;
    picker->onValueChanged().AddListener([&](float v) { seen.push_back(v); });

    // A press is a drag step of its own: the value follows the pointer from the press on.
    DragAt(Vector2(100, 150), Vector2(100, 150), 1);
    EXPECT_FLOAT_EQ(picker->value(), 10.0f);
    EXPECT_FLOAT_EQ(seen.front(), 10.0f);
    DragAt(Vector2(300, 150), Vector2(350, 150), 2);  // past the right edge: clamped
    EXPECT_FLOAT_EQ(picker->value(), 0.0f);
    // The handle is a line across the image at the shown place (reversed: value 0 at the right).
    EXPECT_EQ(handle->anchorMin(), Vector2(1, 0));
    EXPECT_EQ(handle->anchorMax(), Vector2(1, 1));

    // A vertical picker draws its line the other way and reads the pointer's height.
    picker->SetDirection(Picker1D::Direction::BottomToTop);
    DragAt(Vector2(150, 125), Vector2(150, 125), 1);
    EXPECT_FLOAT_EQ(picker->value(), 2.5f);
    EXPECT_EQ(handle->anchorMin(), Vector2(0, 0.25f));
    EXPECT_EQ(handle->anchorMax(), Vector2(1, 0.25f));
}

struct SnapCase {
    float input;
    std::vector<float> affinity;
    float stored;
};

TEST_F(PickerTest, SnapsToTheFirstPointWithinItsAffinity) {
    Handle<Picker1D> picker = MakePicker<Picker1D>();
    picker->SetMaxValue(10);
    picker->snapTo = {5};
    const SnapCase cases[] = {
        {4.6f, {0.05f}, 5.0f},    // within 0.5 of the point
        {4.4f, {0.05f}, 4.4f},    // outside it
        {4.6f, {}, 4.6f},         // a point without affinity takes no part
        {12.0f, {0.05f}, 10.0f},  // clamped first, then too far to snap
    };
    for (const SnapCase& c : cases) {
        picker->snapAffinity = c.affinity;
        picker->SetValue(c.input);
        EXPECT_FLOAT_EQ(picker->value(), c.stored) << c.input;
    }

    // Two points in reach: the first listed wins.
    picker->snapTo = {6, 5};
    picker->snapAffinity = {0.2f, 0.2f};
    picker->SetValue(5.2f);
    EXPECT_FLOAT_EQ(picker->value(), 6.0f);
}

TEST_F(PickerTest, AlwaysInvokeAnnouncesAnUnchangedValue) {
    Handle<Picker1D> picker = MakePicker<Picker1D>();
    int raised = 0;
    picker->onValueChanged().AddListener([&](float) { ++raised; });
    picker->SetValue(0.5f);
    picker->SetValue(0.5f);
    EXPECT_EQ(raised, 2);
    picker->alwaysInvoke = false;
    picker->SetValue(0.5f);
    EXPECT_EQ(raised, 2);
    picker->Set(0.7f, false);  // stored silently
    EXPECT_EQ(raised, 2);
    EXPECT_FLOAT_EQ(picker->value(), 0.7f);

    // The fraction of an empty range is 0; setting a fraction clamps it.
    picker->SetNormalizedValue(3.0f);
    EXPECT_FLOAT_EQ(picker->value(), 1.0f);
    picker->SetMinValue(1.0f);
    EXPECT_EQ(picker->normalizedValue(), 0.0f);
}

TEST_F(PickerTest, DisplacementModeMeasuresFromThePreviousEvent) {
    Handle<Picker1D> picker = MakePicker<Picker1D>();
    picker->SetMinValue(-1);
    picker->delta = true;
    std::vector<float> seen;
    picker->onValueChanged().AddListener([&](float v) { seen.push_back(v); });
    EventSystem& events = EventSystem::current();
    events.SetPixelDragThreshold(0);
    events.PointerDown(1, Vector2(200, 150), true);  // a press records the place only
    EXPECT_TRUE(seen.empty());
    events.PointerMove(1, Vector2(220, 150), true);  // +0.1 of the width
    events.PointerMove(1, Vector2(210, 150), true);  // -0.05
    events.PointerUp(1, Vector2(210, 150), true);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_NEAR(seen[0], 0.1f, 1e-5f);
    EXPECT_NEAR(seen[1], -0.05f, 1e-5f);
}

TEST_F(PickerTest, Picker2DPlacesItsHandleAtTheValue) {
    Handle<Picker2D> picker = MakePicker<Picker2D>();
    picker->SetMaxValue(Vector2(10, 4));
    std::vector<Vector2> seen;
    picker->onValueChanged().AddListener([&](const Vector2& v) { seen.push_back(v); });

    // A click sets the value from the pointer (handled as a drag).
    EventSystem::current().Tap(Vector2(150, 175));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FLOAT_EQ(seen[0].x, 2.5f);
    EXPECT_FLOAT_EQ(seen[0].y, 3.0f);
    EXPECT_EQ(handle->anchorMin(), Vector2(0.25f, 0.75f));
    EXPECT_EQ(handle->anchorMax(), Vector2(0.25f, 0.75f));

    // Snapping by distance against the affinity scaled by each axis's range: (0.1 x 10, 0.1 x 4) is 1.08.
    picker->snapTo = {Vector2(5, 2)};
    picker->snapAffinity = {Vector2(0.1f, 0.1f)};
    picker->SetValue(Vector2(5.7f, 2.7f));  // 0.99 away
    EXPECT_EQ(picker->value(), Vector2(5, 2));
    picker->SetValue(Vector2(5.8f, 2.8f));  // 1.13 away
    EXPECT_EQ(picker->value(), Vector2(5.8f, 2.8f));

    picker->alwaysInvoke = false;
    const std::size_t before = seen.size();
    picker->SetValue(Vector2(5.8f, 2.8f));
    EXPECT_EQ(seen.size(), before);
}

TEST_F(PickerTest, Picker2DDisplacementNeedsThePrimaryButtonWithoutShift) {
    Engine::Input::Attach(scene());
    Handle<Picker2D> picker = MakePicker<Picker2D>();
    picker->SetMinValue(Vector2(-1, -1));
    picker->delta = true;
    EventSystem::current().SetPixelDragThreshold(0);
    // Its press is a click: the click records the place that the next drag measures from.
    EventSystem::current().Tap(Vector2(200, 150));
    EXPECT_EQ(picker->localMousePos, Vector2(0.5f, 0.5f));
    Engine::Input::BeginTouch(0, Vector2(200, 150));
    Step();
    Engine::Input::MoveTouch(0, Vector2(220, 160));
    Step();
    EXPECT_NEAR(picker->value().x, 0.1f, 1e-5f);
    EXPECT_NEAR(picker->value().y, 0.1f, 1e-5f);

    // With the left Shift key held the picker only follows the pointer.
    Engine::Input::PressKey(Engine::KeyCode::LeftShift);
    Engine::Input::MoveTouch(0, Vector2(260, 160));
    Step();
    EXPECT_NEAR(picker->value().x, 0.1f, 1e-5f);
    Engine::Input::ReleaseKey(Engine::KeyCode::LeftShift);
    Engine::Input::MoveTouch(0, Vector2(240, 160));
    Step();
    EXPECT_NEAR(picker->value().x, -0.1f, 1e-5f);  // measured from the last event, under Shift too
    Engine::Input::EndTouch(0);
    Step();
}

struct WholeSnapCase {
    float input;
    std::vector<float> snap;
    float stored, shown;
};

TEST_F(PickerTest, SliderSnapRoundsThenSnaps) {
    Handle<SliderSnap> slider = MakeControl<SliderSnap>("slider", Vector2(100, 300), Vector2(200, 20));
    Handle<SceneObject> fillArea =
        MakeRect("fillArea", Vector2(0, 0), Vector2(200, 20), slider->sceneObject().GetHandle());
    slider->SetFillRect(
        MakeRect("fill", Vector2(0, 0), Vector2(0, 0), fillArea)->transform().GetHandle<RectTransform>());
    slider->SetMaxValue(10);
    slider->SetWholeNumbers(true);
    std::vector<float> seen;
    slider->onValueChanged().AddListener([&](float v) { seen.push_back(v); });
    const WholeSnapCase cases[] = {
        {2.5f, {}, 2.0f, 2.0f},  // halves to even
        {3.5f, {}, 4.0f, 4.0f},
        {2.6f, {2.7f}, 2.7f, 3.0f},  // the snap point is stored as it is; reading rounds it
    };
    for (const WholeSnapCase& c : cases) {
        slider->snapTo = c.snap;
        slider->snapAffinity = std::vector<float>(c.snap.size(), 0.5f);
        slider->SetValue(c.input);
        EXPECT_EQ(seen.back(), c.stored) << c.input;
        EXPECT_EQ(slider->value(), c.shown) << c.input;
    }
    // An unchanged result is not announced again.
    const std::size_t count = seen.size();
    slider->SetValue(2.9f);
    EXPECT_EQ(seen.size(), count);

    // A press on the track moves the value through the same path.
    slider->snapTo = {8};
    slider->snapAffinity = {0.1f};
    slider->Drag(slider->ScreenPoint(Vector2(0.75f, 0.5f)), slider->ScreenPoint(Vector2(0.75f, 0.5f)), 1);
    EXPECT_EQ(seen.back(), 8.0f);
}

// A 300 x 200 parent at (100, 100) holding a 100 x 80 window whose top 20 pixels are its drag area.
class SimpleWindowTest : public Engine::Testing::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        parent = MakeRect("parent", Vector2(100, 100), Vector2(300, 200));
        other = MakeImage("other", Vector2(0, 0), Vector2(10, 10), parent);
        window = MakeControl<SimpleWindow>("window", Vector2(50, 50), Vector2(100, 80), parent);
        window->dragRectTransform =
            MakeImage("bar", Vector2(0, 60), Vector2(100, 20), window->sceneObject().GetHandle())
                ->transform()
                .GetHandle<RectTransform>();
        window->windowContent =
            MakeRect("content", Vector2(0, 0), Vector2(100, 60), window->sceneObject().GetHandle());
        // Made after the window: it lies on top until a press brings the window forward.
        MakeImage("late", Vector2(200, 150), Vector2(10, 10), parent);
        Step();
    }

    Handle<SceneObject> parent, other;
    Handle<SimpleWindow> window;
};

TEST_F(SimpleWindowTest, DragKeepsThePressedPointAndStopsAtTheParentsEdge) {
    EventSystem& events = EventSystem::current();
    // Press at (10, 70) of the window (its bar), then far past the parent's right edge.
    events.DragPath(Vector2(160, 220), Vector2(900, 230), 3);
    EXPECT_EQ(window->pointerOffset, Vector2(10, 70));
    EXPECT_FALSE(window->DownOnDrag);
    // The pointer is held at the parent's right edge (x 400): the pressed point stays under it.
    const auto corners = RectOf(window->sceneObject().GetHandle()).GetWorldCorners();
    EXPECT_FLOAT_EQ(corners[0].x + 10, 400.0f);
    EXPECT_FLOAT_EQ(corners[0].y + 70, 230.0f);
    EXPECT_EQ(window->transform().GetSiblingIndex(), window->transform().parent()->childCount() - 1);
}

TEST_F(SimpleWindowTest, PressOutsideTheDragAreaOnlyBringsItForward) {
    const auto before = RectOf(window->sceneObject().GetHandle()).GetWorldCorners();
    EXPECT_NE(window->transform().GetSiblingIndex(), window->transform().parent()->childCount() - 1);
    EventSystem::current().DragPath(Vector2(160, 170), Vector2(260, 170), 3);  // on the content
    EXPECT_FALSE(window->DownOnDrag);
    EXPECT_EQ(window->transform().GetSiblingIndex(), window->transform().parent()->childCount() - 1);
    EXPECT_EQ(RectOf(window->sceneObject().GetHandle()).GetWorldCorners()[0], before[0]);

    window->DisplayContent(false);
    EXPECT_FALSE(window->windowContent->activeSelf());
    window->DisplayContent(true);
    EXPECT_TRUE(window->windowContent->activeSelf());
}

TEST_F(SimpleWindowTest, MouseOverHandleFollowsAPressThatLeavesTheImage) {
    Engine::Input::Attach(scene());
    Handle<MouseOverHandle> over = MakeControl<MouseOverHandle>("over", Vector2(500, 300), Vector2(100, 100));
    over->m_HandleRect =
        MakeRect("cursor", Vector2(0, 0), Vector2(4, 4))->transform().GetHandle<RectTransform>();
    Step();

    Engine::Input::SetMousePosition(Vector2(550, 350));
    Step();
    EXPECT_TRUE(over->insideImage);
    Step();
    EXPECT_EQ(over->m_HandleRect->position(), Engine::Vector3(550, 350, 0));

    Engine::Input::PressMouseButton(0);
    Step();
    Engine::Input::SetMousePosition(Vector2(700, 250));  // out at the lower right
    Step();
    Step();
    EXPECT_FALSE(over->insideImage);
    EXPECT_TRUE(over->m_HandleRect->sceneObject().activeSelf());
    EXPECT_EQ(over->m_HandleRect->position(), Engine::Vector3(600, 300, 0));

    Engine::Input::ReleaseMouseButton(0);
    Step();
    EXPECT_FALSE(over->m_HandleRect->sceneObject().activeSelf());
}

}  // namespace
}  // namespace Tavrisk
