// InputField: a selectable single-line text input.
//
// The text is UTF-8; its length, and `characterLimit` (0: none), count UTF-16 code units, as the screens
// measure texts (a character outside the Basic Multilingual Plane counts two, and is never split). Invalid
// UTF-8 is read as U+FFFD. `contentType` decides which characters are accepted (typed or set) and whether the
// label shows the text or one '*' per character.
//
// Editing: a press selects the field and starts editing (`isFocused`), with the caret where the press was
// (between the two characters nearest to it); focus by the keyboard puts it at the end. While focused, the
// text typed (as the event system hands it on, in its order among the clicks) goes in at the caret; each
// Backspace (pressed or repeated) removes the character before the caret, each Delete the one after it;
// Left and Right move the caret by a character, Home and End to either end; Return ends editing, as does
// losing the selection. The caret counts characters (code points), so it never stands inside one. Setting the
// text puts the caret at its end (kept where it was, within the new text, while editing).
// `onValueChanged` is raised after every change of the text (once per typed character), `onEndEdit` with the
// text when editing ends. Setting the text while editing or not raises `onValueChanged` when it changes;
// `SetTextWithoutNotify` does not. A field that is not interactable cannot be focused, and switching
// `interactable` off ends editing.
//
// `Type(text)` is the programmatic user: it taps the field (through the event system, like a touch) unless it
// is already focused (the caret then at the text's end), then feeds each character through the keystroke
// path ('\b' erases, '\n' submits); `Submit()` presses Return, `EndEdit()` drops the selection.
//
// When enabled with a text label (or given one while enabled), the field makes its caret, a graphic object
// placed first under the label's parent (`caretGraphic`) over the label's rectangle; it draws a thin bar in
// the label's colour at the caret while the field is focused, and nothing otherwise. The bar blinks, shown
// and hidden `kBlinkHalfPeriod` seconds each, shown again at each edit or move; the blink is a routine of
// the field that runs only while it is focused, so an idle window wakes for it only then. The caret and the
// clicks follow the label laid out on one line. A text wider than the label shows the stretch that holds
// the caret, and moves along as the caret does (from its start while not focused). Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/core/Routine.h"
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
    static constexpr double kBlinkHalfPeriod = 0.5;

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
    // What the text shows as: the text, or masked (the label holds the part of it that fits).
    std::string displayText() const;
    // Writes the label (and the placeholder's visibility) again.
    void ForceLabelUpdate();

    bool isFocused() const { return focused_; }
    // Where the caret stands: the number of characters (code points) before it.
    int caretPosition() const { return caretPosition_; }
    // Moves the caret (clamped to the text) and shows it.
    void SetCaretPosition(int position);
    // Whether the blinking bar is in its shown half (it is drawn only while focused).
    bool caretShown() const { return caretShown_; }
    // The caret's x for `position`, in the label's rectangle (from its left edge).
    float CaretOffset(int position) const;
    // The caret position nearest to `x` in the label's rectangle (from its left edge).
    int PositionAt(float x) const;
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
    // A press that focuses the field puts the caret where it was.
    void OnPointerDown(PointerEventData& eventData) override;
    void OnSelect(BaseEventData& eventData) override;
    void OnDeselect(BaseEventData& eventData) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;
    // Backspace and Delete erase, the arrows, Home and End move the caret (each press and each repeat);
    // Return and Enter end editing, Escape drops the field.
    void OnKeyDown(KeyEventData& eventData) override;
    void OnTextInput(const std::string& text) override;

private:
    void SetText(std::string_view text, bool notify);
    // Whether `c` may go in at `position` of `current`.
    bool Accepts(const std::u32string& current, std::size_t position, char32_t c) const;
    // Whether `c` fits within the character limit after `into`.
    bool Fits(const std::u32string& into, char32_t c) const;
    void MakeCaret();
    void Changed(bool notify);
    void Deactivate();
    // Backspace (the character before the caret) or Delete (the one after it).
    void Erase(bool beforeCaret);
    // Shows the bar and starts its blink over (while focused).
    void RestartBlink();
    Routine Blink();
    // The shown characters: the text's, or one '*' for each.
    std::u32string DisplayCharacters() const;
    // What the label shows: all of it, or of a text wider than the label the stretch around the caret
    // (from the start while not focused); sets `drawStart_` and `drawEnd_`.
    std::string VisibleText();
    // What the label shows before the caret at `position`.
    std::string DisplayPrefix(int position) const;
    bool masked() const { return contentType_ == ContentType::Password || contentType_ == ContentType::Pin; }

    std::string text_;
    int characterLimit_ = 0;
    ContentType contentType_ = ContentType::Standard;
    bool focused_ = false;
    int caretPosition_ = 0;
    // The characters the label shows, [drawStart_, drawEnd_).
    int drawStart_ = 0;
    int drawEnd_ = 0;
    bool caretShown_ = true;
    RoutineHandle blink_;
    Handle<Text> textComponent_;
    Handle<Graphic> placeholder_;
    Handle<Graphic> caret_;
    Event<const std::string&> onValueChanged_;
    Event<const std::string&> onEndEdit_;
};

}  // namespace Engine
