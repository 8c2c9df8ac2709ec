#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "tests/support/UiFixture.h"

namespace Engine {
namespace {

const std::string kGrin = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units

class InputFieldTest : public Testing::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        field = MakeControl<InputField>("field", Vector2(100, 100), Vector2(300, 40));
        Handle<SceneObject> textArea =
            MakeRect("textArea", Vector2(0, 0), Vector2(300, 40), field->sceneObject().GetHandle());
        Handle<SceneObject> labelObject = MakeRect("label", Vector2(0, 0), Vector2(300, 40), textArea);
        label = labelObject->AddComponent<Text>();
        field->SetTextComponent(label);
        field->onValueChanged().AddListener([this](const std::string& t) { changes.push_back(t); });
        field->onEndEdit().AddListener([this](const std::string& t) { endEdits.push_back(t); });
    }

    Handle<InputField> field;
    Handle<Text> label;
    std::vector<std::string> changes;
    std::vector<std::string> endEdits;
};

TEST_F(InputFieldTest, LengthCountsUtf16UnitsAndTheLimitNeverSplitsACharacter) {
    field->SetText("a" + kGrin + "\xC3\xA9");  // a, U+1F600, é
    EXPECT_EQ(field->textLength(), 4);
    EXPECT_EQ(InputField::Utf16Length(kGrin), 2);

    field->SetCharacterLimit(2);  // the astral character does not fit in the one unit left
    EXPECT_EQ(field->text(), "a");
    field->SetCharacterLimit(3);
    ASSERT_TRUE(field->Type(kGrin + "b"));
    EXPECT_EQ(field->text(), "a" + kGrin);
    EXPECT_EQ(field->textLength(), 3);

    // Invalid UTF-8 is read as U+FFFD.
    field->SetCharacterLimit(0);
    field->SetText("x\xFF");
    EXPECT_EQ(field->text(), "x\xEF\xBF\xBD");
}

TEST_F(InputFieldTest, TypingRaisesChangesAndSubmitEndsTheEdit) {
    ASSERT_TRUE(field->Type("hi"));
    EXPECT_TRUE(field->isFocused());
    EXPECT_EQ(changes, (std::vector<std::string>{"h", "hi"}));
    EXPECT_TRUE(endEdits.empty());
    EXPECT_EQ(label->text(), "hi");

    field->Submit();
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(endEdits, (std::vector<std::string>{"hi"}));
    EXPECT_FALSE(EventSystem::current().currentSelectedGameObject());

    // A new edit; a backspace, a character, then the selection is lost.
    field->Type("\b!");
    EXPECT_EQ(field->text(), "h!");
    field->EndEdit();
    EXPECT_EQ(endEdits, (std::vector<std::string>{"hi", "h!"}));

    // Setting the same text raises nothing; without notify raises nothing.
    changes.clear();
    field->SetText("h!");
    field->SetTextWithoutNotify("quiet");
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(label->text(), "quiet");
}

TEST_F(InputFieldTest, NotInteractableFieldsTakeNoText) {
    field->SetInteractable(false);
    EXPECT_FALSE(field->Type("x"));
    field->SetInteractable(true);
    auto group = field->sceneObject().AddComponent<CanvasGroup>();
    group->SetInteractable(false);
    EXPECT_FALSE(field->Type("x"));
    EXPECT_EQ(field->text(), "");

    // Switching interactable off while editing ends the edit.
    group->SetInteractable(true);
    ASSERT_TRUE(field->Type("ab"));
    field->SetInteractable(false);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(endEdits, (std::vector<std::string>{"ab"}));
}

TEST_F(InputFieldTest, KeyboardInputReachesTheFocusedField) {
    Input::Attach(scene());
    ASSERT_TRUE(field->Click());
    Input::TypeText("xy");
    Step();
    Input::PressKey(KeyCode::Backspace);
    Step();
    EXPECT_EQ(field->text(), "x");
    Input::ReleaseKey(KeyCode::Backspace);
    Input::PressKey(KeyCode::Return);
    Step();
    EXPECT_EQ(endEdits, (std::vector<std::string>{"x"}));
    Input::TypeText("z");  // no longer focused
    Step();
    EXPECT_EQ(field->text(), "x");
}

// Typing then clicking another field within one frame: each character lands in the field that was selected
// when it was typed (the e-mail's last letter must not go into the password field, nor the other way round).
TEST_F(InputFieldTest, TextAndClicksOfOneFrameReachTheFieldsInTheirOrder) {
    Input::Attach(scene());
    Handle<InputField> second = MakeControl<InputField>("second", Vector2(100, 300), Vector2(300, 40));
    second->SetContentType(InputField::ContentType::Password);
    auto click = [](const Vector2& at) {
        Input::SetMousePosition(at);
        Input::PressMouseButton(0);
        Input::ReleaseMouseButton(0);
    };
    click(Vector2(150, 120));
    Step();
    ASSERT_TRUE(field->isFocused());

    Input::TypeText("a@b.c");
    click(Vector2(150, 320));
    Input::TypeText("pw");
    click(Vector2(150, 120));
    Input::TypeText("d");
    Step();
    EXPECT_EQ(field->text(), "a@b.cd");
    EXPECT_EQ(second->text(), "pw");
    EXPECT_EQ(endEdits, (std::vector<std::string>{"a@b.c"}));
}

TEST_F(InputFieldTest, EveryBackspaceCountsPressedOrRepeated) {
    Input::Attach(scene());
    ASSERT_TRUE(field->Type("abcdefghij"));
    // Three presses within one frame erase three characters.
    for (int i = 0; i < 3; ++i) {
        Input::PressKey(KeyCode::Backspace);
        Input::ReleaseKey(KeyCode::Backspace);
    }
    Step();
    EXPECT_EQ(field->text(), "abcdefg");
    // A held key: its press, then the window system's repeats, one or two a frame.
    Input::PressKey(KeyCode::Backspace);
    Step();
    Input::RepeatKey(KeyCode::Backspace);
    Input::RepeatKey(KeyCode::Backspace);
    Step();
    Step();  // held, no repeat this frame
    Input::RepeatKey(KeyCode::Backspace);
    Step();
    EXPECT_EQ(field->text(), "abc");
    // A repeat that arrives after the release is stale: nothing.
    Input::ReleaseKey(KeyCode::Backspace);
    Input::RepeatKey(KeyCode::Backspace);
    Step();
    EXPECT_EQ(field->text(), "abc");
}

struct ContentCase {
    InputField::ContentType type;
    std::string typed;
    std::string text;
    std::string shown;
};

class InputFieldContentTest : public InputFieldTest, public ::testing::WithParamInterface<ContentCase> {};

TEST_P(InputFieldContentTest, ContentTypeFiltersWhatIsTypedAndSet) {
    const ContentCase& c = GetParam();
    field->SetContentType(c.type);
    field->Type(c.typed);
    EXPECT_EQ(field->text(), c.text);
    EXPECT_EQ(label->text(), c.shown);
    field->SetText(c.typed);
    EXPECT_EQ(field->text(), c.text);
}

using CT = InputField::ContentType;
INSTANTIATE_TEST_SUITE_P(Types, InputFieldContentTest,
                         ::testing::Values(ContentCase{CT::Standard, "a b\tc", "a bc", "a bc"},
                                           ContentCase{CT::IntegerNumber, "-12-3x", "-123", "-123"},
                                           ContentCase{CT::DecimalNumber, "1.2.3", "1.23", "1.23"},
                                           ContentCase{CT::Alphanumeric, "ab-9_", "ab9", "ab9"},
                                           ContentCase{CT::EmailAddress, ".a@@b..c d", "a@b.cd", "a@b.cd"},
                                           ContentCase{CT::Password, "p" + kGrin + "w", "p" + kGrin + "w",
                                                       "***"},
                                           ContentCase{CT::Pin, "12a34", "1234", "****"}));

TEST_F(InputFieldTest, EnablingMakesACaretUnderTheLabelsParent) {
    const Graphic* caret = field->caretGraphic().Get();
    ASSERT_NE(caret, nullptr);
    EXPECT_EQ(caret->transform().parent(), label->transform().parent());
    EXPECT_EQ(caret->transform().GetSiblingIndex(), 0);
    EXPECT_TRUE(caret->raycastTarget());
}

}  // namespace
}  // namespace Engine
