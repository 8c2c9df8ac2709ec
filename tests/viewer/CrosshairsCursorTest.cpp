/*
 * Sends pointer events to the event system and checks the cursor shape that results. The pointer
 * goes between a point on the cross and one well off it: hovering or holding a drag must show the
 * move cursor, and the default must return when neither is true any more. The touch case differs
 * in that nothing hovers after the release.
 */
#include <gtest/gtest.h>

#include "engine/ui/EventSystem.h"
#include "engine/window/Cursor.h"
#include "tests/support/UiFixture.h"
#include "viewer/tools/Crosshairs.h"

namespace Tavrisk {
namespace {

using Engine::Cursor;
using Engine::CursorShape;
using Engine::EventSystem;
using Engine::Vector2;

// A cross 100 x 100 about (350, 250) that catches the pointer; dragging turns it about that centre.
class CrosshairsCursorTest : public Engine::Testing::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        Engine::Handle<Engine::SceneObject> cross = MakeImage("cross", Vector2(300, 200), Vector2(100, 100));
        // MakeImage leaves the pivot at the lower-left corner. Moving it to the middle and the
        // position to (300 + 50, 200 + 50) keeps the cross on the same pixels.
        RectOf(cross).SetPivot(Vector2(0.5f, 0.5f));
        RectOf(cross).SetAnchoredPosition(Vector2(350, 250));
        cross->AddComponent<Crosshairs>();
    }
    static constexpr int kMouse = EventSystem::kMousePointerId;
    // Both points hold at whatever angle a drag leaves the cross: this one is 10 pixels from the
    // centre, less than the half side of 50, and `away` is about 290 pixels off, beyond the half
    // diagonal of about 71.
    const Vector2 over{360, 250};
    const Vector2 away{100, 100};
};

TEST_F(CrosshairsCursorTest, TheMoveCursorShowsOverTheCrossAndTheDefaultComesBackOnLeaving) {
    EventSystem& events = EventSystem::current();
    events.PointerMove(kMouse, away, false);
    EXPECT_EQ(Cursor::current(), CursorShape::Default);
    events.PointerMove(kMouse, over, false);
    EXPECT_EQ(Cursor::current(), CursorShape::Move);
    events.PointerMove(kMouse, away, false);
    EXPECT_EQ(Cursor::current(), CursorShape::Default);
}

TEST_F(CrosshairsCursorTest, ADragThatLeavesTheCrossKeepsTheMoveCursorUntilTheRelease) {
    EventSystem& events = EventSystem::current();
    events.PointerMove(kMouse, over, false);
    events.PointerDown(kMouse, over, false);
    events.PointerMove(kMouse, away, false);
    EXPECT_EQ(Cursor::current(), CursorShape::Move) << "still held";
    events.PointerUp(kMouse, away, false);
    EXPECT_EQ(Cursor::current(), CursorShape::Default);

    // Released over the cross: it stays the move cursor.
    events.PointerMove(kMouse, over, false);
    events.PointerDown(kMouse, over, false);
    events.PointerUp(kMouse, over, false);
    EXPECT_EQ(Cursor::current(), CursorShape::Move);
}

TEST_F(CrosshairsCursorTest, ATouchLeavesTheDefaultCursorAfterItsRelease) {
    EventSystem& events = EventSystem::current();
    // No move comes first, so the press alone must bring the move cursor.
    events.PointerDown(0, over, true);
    EXPECT_EQ(Cursor::current(), CursorShape::Move);
    events.PointerUp(0, over, true);
    EXPECT_EQ(Cursor::current(), CursorShape::Default);
}

}  // namespace
}  // namespace Tavrisk
