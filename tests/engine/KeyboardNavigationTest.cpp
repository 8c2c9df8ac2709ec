// The keyboard through Input and the event system: Tab moves the selection, Enter submits it, the arrows
// move between controls and along a slider, typed text goes into the focused input field.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "support/SampleCanvas.h"
#include "tests/support/SceneFixture.h"

namespace Engine::Testing {
namespace {

using Tavrisk::Support::SampleCanvas;

class KeyboardNavigationTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        Canvas::SetScreenSize(Vector2(SampleCanvas::kWidth, SampleCanvas::kHeight));
        sample_ = SampleCanvas::Build(scene());
        Input::Attach(scene());
        scene().Begin();
    }
    // Presses and lets go of `key` over two frames.
    void Tap(KeyCode key, KeyCode held = KeyCode::None) {
        if (held != KeyCode::None)
            Input::PressKey(held);
        Input::PressKey(key);
        Step();
        Input::ReleaseKey(key);
        if (held != KeyCode::None)
            Input::ReleaseKey(held);
        Step();
    }
    Handle<SceneObject> selected() const { return EventSystem::current().currentSelectedGameObject(); }
    template <class T>
    static Handle<SceneObject> ObjectOf(const Handle<T>& c) {
        return c->sceneObject().GetHandle();
    }

    SampleCanvas sample_;
};

TEST_F(KeyboardNavigationTest, TabMovesTheSelectionThroughTheControlsInDrawingOrder) {
    const Handle<SceneObject> order[] = {ObjectOf(sample_.button), ObjectOf(sample_.toggle),
                                         ObjectOf(sample_.slider), ObjectOf(sample_.inputField)};
    for (const Handle<SceneObject>& expected : order) {
        Tap(KeyCode::Tab);
        EXPECT_EQ(selected(), expected) << expected->name();
    }
    EXPECT_TRUE(sample_.inputField->isFocused());
    Tap(KeyCode::Tab);  // round to the first, which ends the editing
    EXPECT_EQ(selected(), order[0]);
    EXPECT_FALSE(sample_.inputField->isFocused());
    Tap(KeyCode::Tab, KeyCode::LeftShift);
    EXPECT_EQ(selected(), order[3]);
    // A control that is not interactable is passed over.
    sample_.toggle->SetInteractable(false);
    Tap(KeyCode::Tab);
    Tap(KeyCode::Tab);
    EXPECT_EQ(selected(), order[2]);
}

TEST_F(KeyboardNavigationTest, EnterSubmitsTheSelectionAndEndsEditing) {
    int clicks = 0;
    sample_.button->onClick().AddListener([&] { ++clicks; });
    Tap(KeyCode::Return);  // nothing selected: nothing happens
    EXPECT_EQ(clicks, 0);
    Tap(KeyCode::Tab);
    Tap(KeyCode::Return);
    EXPECT_EQ(clicks, 1);
    Tap(KeyCode::Tab);
    ASSERT_TRUE(sample_.toggle->isOn());
    Tap(KeyCode::KeypadEnter);
    EXPECT_FALSE(sample_.toggle->isOn());

    std::string ended;
    sample_.inputField->onEndEdit().AddListener([&](const std::string& text) { ended = text; });
    Tap(KeyCode::Tab);
    Tap(KeyCode::Tab);
    ASSERT_TRUE(sample_.inputField->isFocused());
    Input::TypeText("caf\u00e9");
    Step();
    EXPECT_EQ(sample_.inputField->text(), "caf\u00e9");
    Tap(KeyCode::Backspace);
    EXPECT_EQ(sample_.inputField->text(), "caf");
    Tap(KeyCode::Return);
    EXPECT_FALSE(sample_.inputField->isFocused());
    EXPECT_EQ(ended, "caf");
    EXPECT_EQ(clicks, 1);
}

TEST_F(KeyboardNavigationTest, ArrowsStepASliderAlongItsAxisAndNavigateAcrossIt) {
    sample_.slider->SetValueWithoutNotify(0.5f);
    EventSystem::current().SetSelectedGameObject(ObjectOf(sample_.slider));
    std::vector<float> changes;
    sample_.slider->onValueChanged().AddListener([&](float v) { changes.push_back(v); });
    Tap(KeyCode::RightArrow);
    EXPECT_NEAR(sample_.slider->value(), 0.6f, 1e-6f);
    Tap(KeyCode::LeftArrow);
    Tap(KeyCode::LeftArrow);
    EXPECT_NEAR(sample_.slider->value(), 0.4f, 1e-6f);
    EXPECT_EQ(changes.size(), 3u);
    // Reversed, left means more; with whole numbers a step is 1, and the range still holds.
    sample_.slider->SetDirection(Slider::Direction::RightToLeft);
    sample_.slider->SetMaxValue(3.0f);
    sample_.slider->SetWholeNumbers(true);
    sample_.slider->SetValue(2.0f);
    Tap(KeyCode::LeftArrow);
    EXPECT_EQ(sample_.slider->value(), 3.0f);
    Tap(KeyCode::LeftArrow);
    EXPECT_EQ(sample_.slider->value(), 3.0f);
    // Across the axis the selection moves: down to the input field, up from there to the button.
    Tap(KeyCode::DownArrow);
    EXPECT_EQ(selected(), ObjectOf(sample_.inputField));
    // The focused field keeps its arrows; once editing ends they move the selection again.
    Tap(KeyCode::UpArrow);
    EXPECT_EQ(selected(), ObjectOf(sample_.inputField));
    sample_.inputField->EndEdit();
    EventSystem::current().SetSelectedGameObject(ObjectOf(sample_.toggle));
    Tap(KeyCode::LeftArrow);
    EXPECT_EQ(selected(), ObjectOf(sample_.button));
}

}  // namespace
}  // namespace Engine::Testing
