/*
 * Drives a vertical scroll view with simulated wheel, touch and pointer input, then checks the
 * offset, the rows' place on screen, the clicks and the drawn pixels. The fixture builds the view
 * with its rows and records clicks and offset changes in two lists that the tests read. What is
 * set through Input is followed by a Step() before it is checked, while the results of
 * EventSystem's Tap and DragPath are checked straight after the call. Screen y grows upwards: the
 * viewport's top edge is at 400, and a growing offset lifts the rows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ScrollView.h"
#include "tests/support/UiFixture.h"

namespace Engine {
namespace {

// A viewport 200 x 300 at (100, 100) onto 20 rows of 50 (1000 tall: the offset runs 0 to 700), each row a
// button that counts its clicks.
class ScrollViewTest : public Testing::UiFixture {
protected:
    static constexpr int kRows = 20;
    static constexpr float kRow = 50.0f;

    void SetUp() override {
        UiFixture::SetUp();
        Input::Attach(scene());
        view = MakeRect("viewport", Vector2(100, 100), Vector2(200, 300))->AddComponent<ScrollView>();
        for (int i = 0; i < kRows; ++i) {
            Handle<SceneObject> row = scene().CreateObject<RectTransform>(
                "row" + std::to_string(i), view->content()->sceneObject().GetHandle());
            RectTransform& rt = RectOf(row);
            // Both anchors lie on the content's top edge and span its width, so a row hangs from
            // the top and moves with it.
            rt.SetAnchors(Vector2(0, 1), Vector2(1, 1));
            rt.SetPivot(Vector2(0.5f, 1));
            // With stretched anchors a width delta of 0 means the full content width. The height
            // of 48 leaves a gap of 2 under each row.
            rt.SetSizeDelta(Vector2(0, kRow - 2));
            rt.SetAnchoredPosition(Vector2(0, -kRow * static_cast<float>(i)));
            row->AddComponent<Image>()->SetColor(Color(0, 0, 1, 1));
            row->AddComponent<Button>()->onClick().AddListener([this, i] { clicks.push_back(i); });
        }
        view->SetContentHeight(kRow * kRows);
        // Added after the content height is set, so nothing raised during set-up lands in
        // `changes`.
        view->onValueChanged().AddListener([this](float v) { changes.push_back(v); });
    }

    // The screen y of a row's top edge.
    float RowTop(int i) const {
        // Corner 1 lies on the content's top edge, and the rows follow from it in steps of 50: at
        // offset 0, row 3 starts at 400 - 150 = 250.
        return RectOf(view->content()->sceneObject().GetHandle()).GetWorldCorners()[1].y -
               kRow * static_cast<float>(i);
    }
    // A finger going down at (200, fromY) and moving up `perFrame` a frame for `frames` frames, still down.
    void SwipeUp(int finger, float fromY, float perFrame, int frames) {
        // The press gets a frame of its own, so the first move is seen as movement from fromY.
        Input::BeginTouch(finger, Vector2(200, fromY));
        Step();
        for (int i = 1; i <= frames; ++i) {
            Input::MoveTouch(finger, Vector2(200, fromY + perFrame * static_cast<float>(i)));
            Step();
        }
    }
    void Wheel(float steps) {
        // The middle of the viewport: the wheel acts only with the pointer over the view. Negative
        // steps scroll towards the last row.
        Input::SetMousePosition(Vector2(200, 250));
        Input::Scroll(Vector2(0, steps));
        Step();
    }

    Handle<ScrollView> view;
    std::vector<int> clicks;
    std::vector<float> changes;
};

TEST_F(ScrollViewTest, TheWheelScrollsToTheLastRowAndNoFurther) {
    Wheel(-1);
    EXPECT_FLOAT_EQ(view->scrollOffset(), 40.0f);
    EXPECT_FLOAT_EQ(RowTop(0), 400.0f + 40.0f);
    // One step is 40, so 31 steps would give 1240, well past the limit of 700.
    for (int i = 0; i < 30; ++i)
        Wheel(-1);
    EXPECT_FLOAT_EQ(view->scrollOffset(), view->maxScrollOffset());
    EXPECT_FLOAT_EQ(view->maxScrollOffset(), 700.0f);
    // The last row's foot sits on the viewport's foot.
    EXPECT_FLOAT_EQ(RowTop(kRows - 1) - kRow, 100.0f);
    EXPECT_FLOAT_EQ(changes.back(), 700.0f);
    const std::size_t changesAtEnd = changes.size();
    Wheel(-3);
    EXPECT_EQ(changes.size(), changesAtEnd) << "no change past the end";

    Wheel(100);
    EXPECT_FLOAT_EQ(view->scrollOffset(), 0.0f);
    EXPECT_FLOAT_EQ(RowTop(0), 400.0f);
}

TEST_F(ScrollViewTest, TheWheelOutsideTheViewportScrollsNothing) {
    // Level with the viewport but right of its edge at x = 300.
    Input::SetMousePosition(Vector2(500, 250));
    Input::Scroll(Vector2(0, -2));
    Step();
    EXPECT_FLOAT_EQ(view->scrollOffset(), 0.0f);
}

TEST_F(ScrollViewTest, ADragMovesTheContentWithThePointerClampedAndClicksNoRow) {
    EventSystem& events = EventSystem::current();
    // The content follows the pointer one to one: 200 up gives an offset of 200, with nothing lost
    // to a drag threshold.
    events.DragPath(Vector2(200, 150), Vector2(200, 350), 4);
    EXPECT_FLOAT_EQ(view->scrollOffset(), 200.0f);
    events.DragPath(Vector2(200, 350), Vector2(200, 150), 4);
    EXPECT_FLOAT_EQ(view->scrollOffset(), 0.0f);
    // One drag inside the viewport covers 280 at most here, so it takes three (840) to pass the
    // limit of 700.
    events.DragPath(Vector2(200, 110), Vector2(200, 390), 2);
    events.DragPath(Vector2(200, 110), Vector2(200, 390), 2);
    events.DragPath(Vector2(200, 110), Vector2(200, 390), 2);
    EXPECT_FLOAT_EQ(view->scrollOffset(), 700.0f) << "clamped at the end";
    EXPECT_TRUE(clicks.empty());

    // A tap still clicks the row under it: the last row, now at the viewport's foot.
    events.Tap(Vector2(200, 120));
    // At offset 700 row 19 starts at 400 + 700 - 950 = 150 and reaches down to 102, so y = 120 is
    // on it.
    EXPECT_EQ(clicks, std::vector<int>{kRows - 1});
}

TEST_F(ScrollViewTest, RowsScrolledOutOfTheViewportCatchNothing) {
    view->SetScrollOffset(100.0f);
    // Row 0 now spans 500..450 on screen, above the viewport's top (400).
    EXPECT_FALSE(EventSystem::current().Tap(Vector2(200, 470)));
    EXPECT_TRUE(clicks.empty());
    // Row 2 starts at 400 + 100 - 100 = 400 and reaches down to 352.
    EventSystem::current().Tap(Vector2(200, 390));
    EXPECT_EQ(clicks, std::vector<int>{2});
}

TEST_F(ScrollViewTest, AFlingGoesOnAfterTheReleaseSlowsAndStopsAtTheEnd) {
    // Released while moving.
    SwipeUp(0, 120, 30, 6);
    Input::EndTouch(0);
    Step();
    // The release frame already moves on past the finger's 180.
    const float atRelease = view->scrollOffset();
    EXPECT_GT(atRelease, 190.0f);
    ASSERT_TRUE(view->isMoving());
    Step();
    const float firstStep = view->scrollOffset() - atRelease;
    EXPECT_GT(firstStep, 10.0f);
    StepFrames(10);
    // Holds an offset, not a step: the distance of the later frame is the difference taken after
    // the next Step().
    const float laterStep = view->scrollOffset();
    Step();
    EXPECT_LT(view->scrollOffset() - laterStep, firstStep) << "the fling slows down";
    ASSERT_TRUE(StepUntil([&] { return !view->isMoving(); }, 600));
    EXPECT_LE(view->scrollOffset(), 700.0f);

    // A fast fling meets the end and stops there.
    view->ScrollToTop();
    // The finger itself covers only 270, from 110 to 380, so the other 430 up to the end must come
    // from the fling.
    SwipeUp(1, 110, 90, 3);
    Input::EndTouch(1);
    Step();
    ASSERT_TRUE(StepUntil([&] { return !view->isMoving(); }, 600));
    EXPECT_FLOAT_EQ(view->scrollOffset(), 700.0f);
}

TEST_F(ScrollViewTest, AFingerHeldStillBeforeItsReleaseThrowsNothing) {
    SwipeUp(0, 120, 30, 4);
    // The finger rests for 12 frames, so the speed of the swipe must be gone by the release, and
    // the offset stays at 4 * 30 = 120.
    StepFrames(12);
    Input::EndTouch(0);
    Step();
    EXPECT_FALSE(view->isMoving());
    EXPECT_NEAR(view->scrollOffset(), 120.0f, 0.5f);
}

TEST_F(ScrollViewTest, ContentThatShrinksOrFitsClampsTheOffsetAndHidesTheBar) {
    view->ScrollToBottom();
    ASSERT_TRUE(view->scrollBar()->isEnabled());
    // Resizes the content behind the view's back, so the view takes it up in the next frame: 500 -
    // 300 leaves a limit of 200. SetContentHeight below needs no frame to take effect.
    RectOf(view->content()->sceneObject().GetHandle())
        .SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 500.0f);
    Step();
    EXPECT_FLOAT_EQ(view->scrollOffset(), 200.0f);
    view->SetContentHeight(250.0f);
    // 250 is less than the viewport's 300; the limit stops at 0 instead of becoming -50.
    EXPECT_FLOAT_EQ(view->maxScrollOffset(), 0.0f);
    EXPECT_FLOAT_EQ(view->scrollOffset(), 0.0f);
    EXPECT_FALSE(view->scrollBar()->isEnabled());
    Wheel(-2);
    EXPECT_FLOAT_EQ(view->scrollOffset(), 0.0f);
}

TEST_F(ScrollViewTest, PictureClipsTheRowsToTheViewportWithTheBarAtItsRightEdge) {
    // At 340 both viewport edges cut through a row (row 6 at the top, row 12 at the foot), so blue
    // reaches y = 399 and y = 100 only if the clipping is exact.
    view->SetScrollOffset(340.0f);
    const auto picture = DrawCanvases();
    SavePicture("scroll-view");
    const auto rows = Testing::PixelExtent::Where(*picture, [&](int x, int y) {
        const Color c = picture->GetPixel(x, y);
        return c.b > 0.8f && c.r < 0.2f;
    });
    EXPECT_TRUE(rows.Inside(Rect(100, 100, 200, 300), 0));
    EXPECT_EQ(rows.yMin, 100);
    EXPECT_EQ(rows.yMax, 399);
    // The bar: grey over the rows' blue, 4 wide at the right edge, 90 long (300 of 1000), 340 of its 700
    // down.
    const auto bar = Testing::PixelExtent::Where(*picture, [&](int x, int y) {
        const Color c = picture->GetPixel(x, y);
        return c.r > 0.25f;
    });
    EXPECT_EQ(bar.xMin, 296);
    EXPECT_EQ(bar.xMax, 299);
    EXPECT_EQ(bar.height(), 90);
    // The bar's centre starts half its length below the top and travels 300 - 90 = 210 in all: 400
    // - 45 - 102 = 253.
    EXPECT_NEAR(bar.centreY(), 400.0f - 45.0f - 210.0f * 340.0f / 700.0f, 1.0f);
}

}  // namespace
}  // namespace Engine
