#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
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

// ---- The caret ----

// Keys act at the caret, one step per press or repeat, and never inside a character.
TEST_F(InputFieldTest, KeysEditAndMoveAtTheCaret) {
    Input::Attach(scene());
    ASSERT_TRUE(field->Type("abcd"));
    const auto press = [](KeyCode key) {
        return [key] {
            Input::PressKey(key);
            Input::ReleaseKey(key);
        };
    };
    const auto held = [](KeyCode key, int repeats) {
        return [key, repeats] {
            Input::PressKey(key);
            for (int i = 0; i < repeats; ++i)
                Input::RepeatKey(key);
            Input::ReleaseKey(key);
        };
    };
    const auto type = [](const std::string& text) { return [text] { Input::TypeText(text); }; };
    struct Case {
        const char* step;
        std::function<void()> act;
        std::string text;
        int caret;
    };
    const Case cases[] = {
        {"left", press(KeyCode::LeftArrow), "abcd", 3},
        {"typed in the middle", type("XY"), "abcXYd", 5},
        {"backspace", press(KeyCode::Backspace), "abcXd", 4},
        {"delete", press(KeyCode::Delete), "abcX", 4},
        {"delete at the end", press(KeyCode::Delete), "abcX", 4},
        {"home", press(KeyCode::Home), "abcX", 0},
        {"backspace at the start", press(KeyCode::Backspace), "abcX", 0},
        {"left at the start", press(KeyCode::LeftArrow), "abcX", 0},
        {"delete at the start", press(KeyCode::Delete), "bcX", 0},
        {"right held: press and two repeats", held(KeyCode::RightArrow, 2), "bcX", 3},
        {"right at the end", press(KeyCode::RightArrow), "bcX", 3},
        {"a character of two units", type(kGrin), "bcX" + kGrin, 4},
        {"left over it whole", press(KeyCode::LeftArrow), "bcX" + kGrin, 3},
        {"delete takes it whole", press(KeyCode::Delete), "bcX", 3},
        {"backspace held", held(KeyCode::Backspace, 1), "b", 1},
        {"end", press(KeyCode::End), "b", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        c.act();
        Step();
        EXPECT_EQ(field->text(), c.text);
        EXPECT_EQ(field->caretPosition(), c.caret);
    }
    EXPECT_EQ(changes.back(), "b") << "each edit is told";
}

// The programmatic user's tap lands at the field's centre, inside a long text; its typing still goes on after
// the text, as it always has.
TEST_F(InputFieldTest, TypeGoesOnAfterALongText) {
    const std::string text = "a long prefilled text that reaches past the middle";
    field->SetText(text);
    ASSERT_TRUE(field->Type("!"));
    EXPECT_EQ(field->text(), text + "!");
}

// A click puts the caret between the two characters nearest to it, in a masked field too, and typing goes in
// there.
TEST_F(InputFieldTest, AClickPutsTheCaretWhereItLands) {
    Input::Attach(scene());
    struct Case {
        InputField::ContentType type;
        std::string text;
        float x;  // from the label's left edge, as a number of characters' advance plus a few pixels
        int caret;
        std::string after;  // the text once "Z" is typed
        std::string shown;
    };
    const std::shared_ptr<Font> font = label->usedFont();
    ASSERT_TRUE(font);
    const auto advance = [&](const std::string& text) { return font->AdvanceWidth(text, label->fontSize()); };
    using CT = InputField::ContentType;
    const Case cases[] = {
        {CT::Standard, "mamma", advance("ma") + 2, 2, "maZmma", "maZmma"},
        {CT::Standard, "mamma", advance("mam") - 2, 3, "mamZma", "mamZma"},
        {CT::Standard, "mamma", 1, 0, "Zmamma", "Zmamma"},
        {CT::Standard, "mamma", 280, 5, "mammaZ", "mammaZ"},
        {CT::Password, "secret", advance("***") + 1, 3, "secZret", "*******"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        field->EndEdit();
        field->SetContentType(c.type);
        field->SetText(c.text);
        const Vector2 at(100 + c.x, 120);
        Input::SetMousePosition(at);
        Input::PressMouseButton(0);
        Input::ReleaseMouseButton(0);
        Step();
        ASSERT_TRUE(field->isFocused());
        EXPECT_EQ(field->caretPosition(), c.caret);
        Input::TypeText("Z");
        Step();
        EXPECT_EQ(field->text(), c.after);
        EXPECT_EQ(label->text(), c.shown);
    }
    // A second click in the focused field moves the caret.
    Input::SetMousePosition(Vector2(100 + advance("*"), 120));
    Input::PressMouseButton(0);
    Input::ReleaseMouseButton(0);
    Step();
    EXPECT_EQ(field->caretPosition(), 1);
}

// A text wider than the field shows the stretch that holds the caret, and clicks land in what is shown.
TEST_F(InputFieldTest, ALongTextShowsTheStretchAroundTheCaret) {
    Input::Attach(scene());
    std::string text;
    for (int i = 0; i < 6; ++i)
        text += "0123456789";
    const std::shared_ptr<Font> font = label->usedFont();
    ASSERT_TRUE(font);
    const float width = 300;
    ASSERT_GT(font->AdvanceWidth(text, label->fontSize()), 1.5f * width) << "the fixture's text is long";
    const auto fits = [&] { return font->AdvanceWidth(label->text(), label->fontSize()) <= width + 0.5f; };
    const auto caretInside = [&] {
        const float x = field->CaretOffset(field->caretPosition());
        return x >= 0 && x <= width + 0.5f;
    };
    const auto press = [](KeyCode key) {
        Input::PressKey(key);
        Input::ReleaseKey(key);
    };

    field->SetText(text);
    EXPECT_TRUE(fits());
    EXPECT_EQ(text.rfind(label->text(), 0), 0u) << "not focused: the start";
    EXPECT_LT(label->text().size(), text.size());

    ASSERT_TRUE(field->Type("!"));
    EXPECT_TRUE(fits());
    EXPECT_TRUE(label->text().ends_with("89!")) << "the caret at the end: the end shows";
    EXPECT_TRUE(caretInside());

    press(KeyCode::Home);
    Step();
    EXPECT_EQ(text.rfind(label->text(), 0), 0u) << "home: the start shows again";
    EXPECT_FLOAT_EQ(field->CaretOffset(field->caretPosition()), 0.0f);
    // A click near the right edge: the caret goes after the last character shown, not past it.
    const std::string shown = label->text();
    Input::SetMousePosition(Vector2(100 + width - 1, 120));
    Input::PressMouseButton(0);
    Input::ReleaseMouseButton(0);
    Step();
    EXPECT_EQ(field->caretPosition(), static_cast<int>(shown.size()));
    EXPECT_EQ(label->text(), shown);
    press(KeyCode::RightArrow);
    Step();
    EXPECT_TRUE(fits());
    EXPECT_TRUE(caretInside()) << "one step past the edge moves the text along";
    EXPECT_NE(label->text(), shown);

    field->SetContentType(InputField::ContentType::Password);
    EXPECT_TRUE(fits());
    EXPECT_EQ(label->text(), std::string(label->text().size(), '*'));
    field->EndEdit();
    field->SetContentType(InputField::ContentType::Standard);
    EXPECT_EQ(text.rfind(label->text(), 0), 0u) << "no longer focused: the start";
    // A press that focuses the field aims at the start it showed, not at the end focusing would show.
    Input::SetMousePosition(Vector2(100 + font->AdvanceWidth("01", label->fontSize()) + 1, 120));
    Input::PressMouseButton(0);
    Input::ReleaseMouseButton(0);
    Step();
    ASSERT_TRUE(field->isFocused());
    EXPECT_EQ(field->caretPosition(), 2);
    EXPECT_EQ(text.rfind(label->text(), 0), 0u);
}

// The caret is a thin bar at its position, shown and hidden each half period while focused, shown again by
// an edit, and not drawn once the field lets go.
TEST_F(InputFieldTest, TheCaretIsAThinBarAtItsPlaceThatBlinksWhileFocused) {
    field->sceneObject().GetComponent<Image>()->SetColor(Color(0, 0, 0, 1));
    label->SetColor(Color(1, 1, 1, 1));
    ASSERT_TRUE(field->Type("abc"));
    field->SetCaretPosition(1);
    const auto caret = [&] {
        // The caret's pixels: those that differ from a picture drawn with the caret's object switched off.
        const std::shared_ptr<Texture2D> shown = DrawCanvases();
        field->caretGraphic()->SetEnabled(false);
        const std::shared_ptr<Texture2D> without = DrawCanvases();
        field->caretGraphic()->SetEnabled(true);
        return Testing::PixelExtent::Where(*shown, [&](int x, int y) {
            const Color a = shown->GetPixel(x, y), b = without->GetPixel(x, y);
            return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 0.3f;
        });
    };
    const float expected = 100 + label->usedFont()->AdvanceWidth("a", label->fontSize());
    Testing::PixelExtent bar = caret();
    ASSERT_FALSE(bar.empty()) << "drawn while focused";
    EXPECT_LE(bar.width(), 3) << "a thin bar";
    EXPECT_NEAR(bar.centreX(), expected + 1, 1.5f) << "after the first character";
    EXPECT_TRUE(bar.Inside(Rect(100, 100, 300, 40)));
    EXPECT_GE(bar.height(), 12);

    // Blinking on the scene's clock: hidden after half a period, shown after a whole one.
    const int framesPerHalf = static_cast<int>(InputField::kBlinkHalfPeriod / kFrame) + 1;
    StepFrames(framesPerHalf);
    EXPECT_FALSE(field->caretShown());
    EXPECT_TRUE(caret().empty()) << "hidden half the time";
    StepFrames(framesPerHalf);
    EXPECT_TRUE(field->caretShown());
    StepFrames(framesPerHalf);
    ASSERT_FALSE(field->caretShown());
    field->Type("x");
    EXPECT_TRUE(field->caretShown()) << "an edit shows the caret at once";
    EXPECT_NEAR(caret().centreX(), 100 + label->usedFont()->AdvanceWidth("ax", label->fontSize()) + 1, 1.5f);

    // While focused the blink wakes a sleeping loop only at its next turn, not every frame.
    const std::optional<double> wake = scene().NextRoutineStep();
    ASSERT_TRUE(wake);
    EXPECT_GT(*wake, clock().Now());
    EXPECT_LE(*wake, clock().Now() + InputField::kBlinkHalfPeriod + 1e-9);

    field->EndEdit();
    StepFrames(3 * framesPerHalf);
    EXPECT_TRUE(caret().empty()) << "no caret without focus";
    EXPECT_FALSE(scene().NextRoutineStep()) << "nothing left to wake the loop for";
}

}  // namespace
}  // namespace Engine
