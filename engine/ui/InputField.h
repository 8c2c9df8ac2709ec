// InputField: a selectable single-line text input.
//
// The text is UTF-8; its length, and `characterLimit` (0: none), count UTF-16 code units, as the screens
// measure texts (a character outside the Basic Multilingual Plane counts two, and is never split). Invalid
// UTF-8 is read as U+FFFD. `contentType` decides which characters are accepted (typed or set) and whether the
// label shows the text or one '*' per character.
//
// Editing: a press selects the field and starts editing (`isFocused`); while focused, the text typed (as the
// event system hands it on, in its order among the clicks) is appended, each Backspace (pressed or repeated)
// removes the last character, Return ends editing, as does losing the selection. `onValueChanged` is raised
// after every change of the text (once per typed character), `onEndEdit` with the text when editing ends.
// Setting the text while editing or not raises `onValueChanged` when it changes; `SetTextWithoutNotify` does
// not. A field that is not interactable cannot be focused, and switching `interactable` off ends editing.
//
// `Type(text)` is the programmatic user: it taps the field (through the event system, like a touch) unless it
// is already focused, then feeds each character through the keystroke path ('\b' erases, '\n' submits);
// `Submit()` presses Return, `EndEdit()` drops the selection.
//
// When enabled with a text label (or given one while enabled), the field makes its caret, a graphic object
// placed first under the label's parent (`caretGraphic`) over the label's rectangle; it draws a bar in the
// label's colour after the text's last line while the field is focused, and nothing otherwise. Main thread
// only.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace Engine {

class InputField;

// The caret of an input field (see InputField).
class InputCaret : public Graphic {
public:
    void SetField(const Handle<InputField>& field, const Handle<Text>& label);
    void PopulateMesh(UIMesh& mesh) const override;

private:
    Handle<InputField> field_;
    Handle<Text> label_;
};

class InputField : public Selectable, public IKeyDownHandler, public ITextInputHandler {
public:
    enum class ContentType {
        Standard,
        IntegerNumber,
        DecimalNumber,
        Alphanumeric,
        EmailAddress,
        Password,
        Pin
    };

    const std::string& text() const { return text_; }
    void SetText(std::string_view text) { SetText(text, true); }
    void SetTextWithoutNotify(std::string_view text) { SetText(text, false); }
    // The text's length in UTF-16 code units.
    int textLength() const;
    static int Utf16Length(std::string_view utf8);

    int characterLimit() const { return characterLimit_; }
    // 0 or less: no limit. A longer text is cut to the new limit (set texts are cut the same way; a typed
    // character that does not fit is refused).
    void SetCharacterLimit(int limit);
    ContentType contentType() const { return contentType_; }
    void SetContentType(ContentType type);

    const Handle<Text>& textComponent() const { return textComponent_; }
    void SetTextComponent(const Handle<Text>& text);
    const Handle<Graphic>& placeholder() const { return placeholder_; }
    void SetPlaceholder(const Handle<Graphic>& graphic);
    // The caret made when the field was enabled (empty before, or without a text label).
    const Handle<Graphic>& caretGraphic() const { return caret_; }
    // What the label shows: the text, or masked.
    std::string displayText() const;
    // Writes the label (and the placeholder's visibility) again.
    void ForceLabelUpdate();

    bool isFocused() const { return focused_; }
    Event<const std::string&>& onValueChanged() { return onValueChanged_; }
    Event<const std::string&>& onEndEdit() { return onEndEdit_; }

    // ---- The programmatic user ----
    // Whether the field was focused and took the text.
    bool Type(std::string_view text);
    void Submit();
    void EndEdit();

    // The keystroke path: one character typed into the focused field.
    void ProcessCharacter(char32_t c);

    // While editing, the arrows stay in the field.
    void OnMove(AxisEventData& eventData) override;
    void OnSelect(BaseEventData& eventData) override;
    void OnDeselect(BaseEventData& eventData) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;
    // Backspace erases (each press and each repeat), Return and Enter end editing, Escape drops the field.
    void OnKeyDown(KeyEventData& eventData) override;
    void OnTextInput(const std::string& text) override;

private:
    void SetText(std::string_view text, bool notify);
    bool Accepts(const std::u32string& current, char32_t c) const;
    // Whether `c` fits within the character limit after `into`.
    bool Fits(const std::u32string& into, char32_t c) const;
    void MakeCaret();
    void Changed(bool notify);
    void Deactivate();
    bool masked() const { return contentType_ == ContentType::Password || contentType_ == ContentType::Pin; }

    std::string text_;
    int characterLimit_ = 0;
    ContentType contentType_ = ContentType::Standard;
    bool focused_ = false;
    Handle<Text> textComponent_;
    Handle<Graphic> placeholder_;
    Handle<Graphic> caret_;
    Event<const std::string&> onValueChanged_;
    Event<const std::string&> onEndEdit_;
};

}  // namespace Engine
