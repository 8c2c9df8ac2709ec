/*
 * Checks when ScreenTracker raises its static viewport signal. The fixture counts the raises; a
 * test adds a tracker, lets one Step run its start, then changes the screen or canvas size and
 * steps again. The start only stores the sizes, so changes made before it must stay silent.
 */
#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "foundation/ScreenTracker.h"
#include "tests/support/UiFixture.h"

namespace Tavrisk {
namespace {

using Engine::Vector2;

class ScreenTrackerTest : public Engine::Testing::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        ScreenTracker::OnViewportChanged().AddListener([this] { ++raises; });
    }
    int raises = 0;
};

TEST_F(ScreenTrackerTest, NothingBeforeOrInTheFrameOfItsStart) {
    canvasObject()->AddComponent<ScreenTracker>();
    // Sizes change before the start step: the start stores them.
    Engine::Canvas::SetScreenSize(Vector2(1024, 768));
    Step();
    EXPECT_EQ(raises, 0);
    StepFrames(3);
    EXPECT_EQ(raises, 0);
}

TEST_F(ScreenTrackerTest, ACanvasChangeBeyondTheToleranceRaisesOnce) {
    struct Case {
        float width, delta;
        bool raises;
    };
    // The tolerance works in both directions: growing 1 by 0.5 and shrinking 400 by 0.5 each raise
    // once, while a change of 0.9 times the tolerance raises nothing.
    const Case cases[] = {
        {1.0f, 0.0f, false}, {1.0f, 0.000004f, false}, {0.5f, ScreenTracker::Tolerance * 0.9f, false},
        {1.0f, 0.5f, true},  {400.0f, -0.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " + " << c.delta);
        auto object = MakeRect("canvas", Vector2(0, 0), Vector2(c.width, 300));
        object->AddComponent<ScreenTracker>();
        Step();
        // Zeroed after the start step, so that only the resize below is counted.
        raises = 0;
        RectOf(object).SetSizeDelta(Vector2(c.width + c.delta, 300));
        Step();
        EXPECT_EQ(raises, c.raises ? 1 : 0);
        StepFrames(3);
        EXPECT_EQ(raises, c.raises ? 1 : 0);  // not again until the next change
        // The signal is shared by all trackers, so one left alive could add its raises to the next
        // case.
        scene().Destroy(object);
        Step();
    }
}

TEST_F(ScreenTrackerTest, ARotationRaisesInTheFrameItIsSeen) {
    canvasObject()->AddComponent<ScreenTracker>();
    Step();
    Engine::Canvas::SetScreenSize(Vector2(600, 800));
    Step();
    EXPECT_EQ(raises, 1);  // screen and canvas both changed: one raise
    Step();
    EXPECT_EQ(raises, 1);
    Engine::Canvas::SetScreenSize(Vector2(800, 600));
    Step();
    EXPECT_EQ(raises, 2);
}

}  // namespace
}  // namespace Tavrisk
