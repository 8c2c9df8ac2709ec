/*
 * Stages input through the static Input, steps frames and checks what each frame shows. A press,
 * move, touch or typed text stays staged until Step or StepFrames runs a frame, whose input phase
 * publishes it. The Sampler component then records what its update sees, while the tests read the
 * rest from Input directly. Since Input is static, the fixture has to attach it to the scene of
 * each test. The last test covers InputAction, which works without a scene.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/StaticState.h"
#include "engine/input/Input.h"
#include "engine/input/InputAction.h"
#include "tests/support/SceneFixture.h"

namespace Engine {
namespace {

// Samples what components see in their update: the state of the frame, after the input phase.
class Sampler : public Component {
public:
    void OnUpdate() override {
        downs.push_back(Input::GetMouseButtonDown(0));
        held.push_back(Input::GetMouseButton(0));
        ups.push_back(Input::GetMouseButtonUp(0));
        keyDowns.push_back(Input::GetKeyDown(KeyCode::Space));
        mouseX.push_back(Input::GetAxis("Mouse X"));
    }
    // One entry is added to each vector per frame, so the same index means the same frame in all
    // of them and back() is the latest.
    std::vector<bool> downs, held, ups, keyDowns;
    std::vector<float> mouseX;
};

class InputTest : public Testing::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        Input::Attach(scene());
        // Created before a test steps its first frame, so index 0 of the samples is that frame.
        sampler = scene().CreateObject("sampler")->AddComponent<Sampler>();
    }
    Handle<Sampler> sampler;
};

TEST_F(InputTest, DownAndUpHoldForExactlyOneFrame) {
    Input::PressMouseButton(0);
    Input::PressKey(KeyCode::Space);
    EXPECT_FALSE(Input::GetMouseButton(0));  // staged: nothing changes before the next frame
    StepFrames(2);
    // Staged after two frames, so the release belongs to frame 3: held reads true, true, false,
    // false, with down only in frame 1 and up only in frame 3.
    Input::ReleaseMouseButton(0);
    StepFrames(2);
    EXPECT_EQ(sampler->downs, (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(sampler->held, (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(sampler->ups, (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(sampler->keyDowns, (std::vector<bool>{true, false, false, false}));
    // Space was never released, so it is still held although its down lasted a single frame.
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));

    // Pressed and released before one frame: down and up in that frame, not held.
    Input::PressMouseButton(0);
    Input::ReleaseMouseButton(0);
    Step();
    EXPECT_TRUE(sampler->downs.back());
    EXPECT_TRUE(sampler->ups.back());
    EXPECT_FALSE(sampler->held.back());
    EXPECT_FALSE(Input::GetMouseButtonDown(7));  // no such button
}

TEST_F(InputTest, TheFrameKeepsEachChangeInItsOrder) {
    using Kind = InputEvent::Kind;
    Input::TypeText("a");
    Input::SetMousePosition(Vector2(5, 6));
    Input::PressMouseButton(0);
    Input::PressKey(KeyCode::Space);
    Input::PressKey(KeyCode::Space);  // already held: no second press
    Input::RepeatKey(KeyCode::Space);
    Input::ReleaseKey(KeyCode::Space);
    Input::RepeatKey(KeyCode::A);  // not held: no repeat
    Input::Scroll(Vector2(0, -1));
    Input::TypeText("b");
    Input::ReleaseMouseButton(0);
    Step();
    std::vector<Kind> kinds;
    for (const InputEvent& e : Input::events())
        kinds.push_back(e.kind);
    // Eleven calls leave nine events, as the second press of Space and the repeat of A add none.
    // The accepted repeat appears as a second KeyDown.
    EXPECT_EQ(kinds,
              (std::vector<Kind>{Kind::Text, Kind::MouseMoved, Kind::MouseDown, Kind::KeyDown, Kind::KeyDown,
                                 Kind::KeyUp, Kind::Scroll, Kind::Text, Kind::MouseUp}));
    ASSERT_EQ(Input::events().size(), kinds.size());
    // Both events have the kind KeyDown; the flag alone tells the press from the repeat.
    EXPECT_FALSE(Input::events()[3].repeat);
    EXPECT_TRUE(Input::events()[4].repeat);
    // A scroll event carries the pointer position set earlier in the frame, not the scroll amount.
    EXPECT_EQ(Input::events()[6].position, Vector2(5, 6));
    EXPECT_EQ(Input::inputString(), "ab");
    EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, -1));
    Step();
    EXPECT_TRUE(Input::events().empty());
    EXPECT_EQ(Input::inputString(), "");
}

TEST_F(InputTest, MouseAxesAreThePointerMovementOfTheFrame) {
    Input::SetMousePosition(Vector2(100, 100));
    Step();
    Input::SetMousePosition(Vector2(130, 90));
    Input::Scroll(Vector2(0, 2));
    Step();
    EXPECT_EQ(Input::GetAxis("Mouse Y"), -10.0f);
    EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 2));
    Step();
    // Each sample is the new position minus that of the frame before, starting from 0: 100 - 0,
    // 130 - 100, then 0 without a move.
    EXPECT_EQ(sampler->mouseX, (std::vector<float>{100.0f, 30.0f, 0.0f}));
    EXPECT_EQ(Input::mouseScrollDelta(), Vector2::zero);
    EXPECT_EQ(Input::GetAxis("Unknown"), 0.0f);
}

TEST_F(InputTest, TouchPhasesAndTheMouseFollowingTheFirstFinger) {
    Input::BeginTouch(4, Vector2(10, 10));
    Step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::mousePosition(), Vector2(10, 10));
    // The first finger also acts as the mouse, so its start counts as a press of button 0.
    EXPECT_TRUE(Input::GetMouseButtonDown(0));

    Input::BeginTouch(7, Vector2(50, 50));
    Input::MoveTouch(4, Vector2(15, 12));
    Input::MoveTouch(4, Vector2(20, 14));
    Step();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // Both moves merge into one delta from the position of the last frame: (20, 14) - (10, 10).
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(10, 4));
    EXPECT_EQ(Input::GetTouch(1).fingerId, 7);
    // The pointer follows finger 4 from x 10 to 20; finger 7 at x 50 does not pull it away.
    EXPECT_EQ(Input::GetAxis("Mouse X"), 10.0f);

    Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);

    Input::EndTouch(4);
    Step();
    // An ended touch stays readable for one frame so that components can see its end, while
    // activeTouches already counts only the finger still down.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::activeTouches().size(), 1u);
    Step();
    ASSERT_EQ(Input::touchCount(), 1);
    // Finger 7 has moved from index 1 to 0, so following a finger across frames takes its
    // fingerId, not its index.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 7);
    EXPECT_THROW(Input::GetTouch(1), std::out_of_range);

    // Begun and ended before one frame: Began in that frame, Ended in the next, gone after.
    Input::CancelTouch(7);
    Input::BeginTouch(9, Vector2(1, 1));
    Input::EndTouch(9);
    Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    Step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Step();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, ResetClearsTheInputState) {
    Input::PressKey(KeyCode::A);
    Input::BeginTouch(1, Vector2(5, 5));
    Step();
    // No frame takes this text up before the reset, which must drop staged input as well as the
    // published state.
    Input::TypeText("staged");
    StaticState::ResetAll();
    EXPECT_FALSE(Input::GetKey(KeyCode::A));
    EXPECT_EQ(Input::touchCount(), 0);
    // Runs the input phase by hand; text that had survived the reset would show up here.
    Input::BeginFrame();
    EXPECT_EQ(Input::inputString(), "");
}

TEST(InputActionTest, PerformedOnlyWhileEnabled) {
    InputAction action("ResetView");
    int performed = 0;
    const InputAction* seen = nullptr;
    action.performed().AddListener([&](const InputAction::CallbackContext& context) {
        ++performed;
        seen = context.action;
    });
    EXPECT_FALSE(action.Trigger());  // actions start disabled
    action.Enable();
    EXPECT_TRUE(action.Trigger());
    action.Disable();
    action.Trigger();
    // The two triggers made while disabled, before Enable and after Disable, reached no listener.
    EXPECT_EQ(performed, 1);
    EXPECT_EQ(seen, &action);
    EXPECT_EQ(action.name(), "ResetView");
}

}  // namespace
}  // namespace Engine
