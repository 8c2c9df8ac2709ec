/*
 * Edits one line of UTF-8 text and shows it through a separate label, with a blinking caret drawn
 * by its own graphic. Typed text, key presses and scripted typing lead to ProcessCharacter or
 * Erase, which decode the string to code points, change it at the caret, encode it back and end in
 * Changed, which redraws the label and may raise the event. Texts set from outside pass the same
 * acceptance and limit checks, one character at a time. VisibleText picks the range of characters
 * the label shows; CaretOffset and PositionAt measure against that range. Focus begins in OnSelect
 * and ends in Deactivate.
 */
#include "engine/ui/InputField.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace Engine {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// UTF-8 to code points; a malformed or overlong sequence, a surrogate or a value past U+10FFFF reads as
// U+FFFD and the decoding goes on after its first byte.
std::u32string Decode(std::string_view s) {
    std::u32string out;
    size_t i = 0;
    while (i < s.size()) {
        // The lead byte's high bits give the length and its low bits the top of the value: E2 82
        // AC starts as 0x02, grows to 0x82 and ends as 0x20AC. A stray continuation byte matches
        // no branch and keeps length 0.
        const auto b0 = static_cast<unsigned char>(s[i]);
        int length = 0;
        char32_t cp = 0;
        if (b0 < 0x80) {
            length = 1;
            cp = b0;
        } else if ((b0 & 0xE0) == 0xC0) {
            length = 2;
            cp = b0 & 0x1F;
        } else if ((b0 & 0xF0) == 0xE0) {
            length = 3;
            cp = b0 & 0x0F;
        } else if ((b0 & 0xF8) == 0xF0) {
            length = 4;
            cp = b0 & 0x07;
        }
        // The bounds test comes before the loop, so a sequence cut off by the end of the string is
        // refused without reading past it.
        bool valid = length > 0 && i + static_cast<size_t>(length) <= s.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto b = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            valid = (b & 0xC0) == 0x80;
            cp = (cp << 6) | (b & 0x3F);
        }
        // The smallest value that needs each length, indexed by length. C0 80 decodes to 0, below
        // 0x80, and is refused; its second byte then fails on its own, so the pair gives two
        // U+FFFD.
        static constexpr char32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (valid)
            valid = cp >= kMinimum[length] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        if (!valid) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(length);
    }
    return out;
}

// The reverse of Decode: the range of the value picks the lead byte, and each following byte
// carries six bits, so U+00E9 becomes C3 A9.
std::string Encode(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// A value past U+FFFF takes a surrogate pair in UTF-16, so U+1F600 counts 2.
int Units(char32_t c) {
    return c > 0xFFFF ? 2 : 1;
}

int Units(const std::u32string& s) {
    int n = 0;
    for (char32_t c : s)
        n += Units(c);
    return n;
}

bool IsDigit(char32_t c) {
    return c >= '0' && c <= '9';
}
bool IsAsciiLetter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
// Backspace, '\n' and '\r' fall in this range, which is why ProcessCharacter has to handle them
// before it asks Accepts.
bool IsControl(char32_t c) {
    return c < 0x20 || c == 0x7F;
}

}  // namespace

void InputCaret::SetField(const Handle<InputField>& field, const Handle<Text>& label) {
    field_ = field;
    label_ = label;
}

// Adds no quad unless the field is focused and in the shown half of its blink, and the field,
// label, rectangle and font can all be had.
void InputCaret::PopulateMesh(UIMesh& mesh) const {
    const InputField* field = field_.Get();
    const Text* label = label_.Get();
    const RectTransform* rt = rectTransform();
    if (!field || !label || !rt || !field->isFocused() || !field->caretShown())
        return;
    const std::shared_ptr<Font> font = label->usedFont();
    if (!font)
        return;
    const Rect r = rt->rect();
    const Font::Metrics metrics = font->GetMetrics(label->fontSize());
    const float height = metrics.ascender - metrics.descender;
    // The alignment counts in rows of three from the top, while y grows upwards. In a rectangle 30
    // high, a bar of 20 has its top at 30, 25 or 20, so its foot stands at 10, 5 or 0.
    const int row = static_cast<int>(label->alignment()) / 3;
    const float top = row == 0 ? r.height : row == 1 ? (r.height + height) * 0.5f : height;
    const float x = std::round(field->CaretOffset(field->caretPosition()));
    mesh.AddQuad(Rect(r.x + x, r.y + top - height, 2.0f, height), Rect(0, 0, 1, 1), label->color());
}

int InputField::Utf16Length(std::string_view utf8) {
    return Units(Decode(utf8));
}

int InputField::textLength() const {
    return Utf16Length(text_);
}

// Judges one character against the text it would join, so the answer depends on both the content
// and the position: a '-' goes into "12" at position 0 but not at 1, and a second '.' is refused
// anywhere in a decimal number.
bool InputField::Accepts(const std::u32string& current, std::size_t position, char32_t c) const {
    if (IsControl(c))
        return false;
    const bool hasMinus = current.find(U'-') != std::u32string::npos;
    switch (contentType_) {
        case ContentType::Standard:
        case ContentType::Password:
            return true;
        case ContentType::Pin:
            return IsDigit(c);
        case ContentType::IntegerNumber:
            return IsDigit(c) || (c == '-' && position == 0 && !hasMinus);
        case ContentType::DecimalNumber:
            return IsDigit(c) || (c == '-' && position == 0 && !hasMinus) ||
                   (c == '.' && current.find(U'.') == std::u32string::npos);
        case ContentType::Alphanumeric:
            return IsDigit(c) || IsAsciiLetter(c);
        // The dot looks at both neighbours, since it may be typed into the middle: in "a.b"
        // another dot is refused at 1 and at 2. The position tests come first in each condition
        // and keep the index within the text.
        case ContentType::EmailAddress: {
            static constexpr std::u32string_view kSpecial = U"!#$%&'*+-/=?^_`{|}~";
            if (IsDigit(c) || IsAsciiLetter(c) || kSpecial.find(c) != std::u32string_view::npos)
                return true;
            if (c == '@')
                return current.find(U'@') == std::u32string::npos;
            // No leading dot and no two dots in a row.
            if (c == '.')
                return position > 0 && current[position - 1] != U'.' &&
                       (position == current.size() || current[position] != U'.');
            return false;
        }
    }
    return false;
}

// Counts UTF-16 units, not characters: with a limit of 5 and 4 units in place, U+1F600 would make
// 6 and is refused whole.
bool InputField::Fits(const std::u32string& into, char32_t c) const {
    return characterLimit_ <= 0 || Units(into) + Units(c) <= characterLimit_;
}

// Rebuilds the text from nothing, so each character is judged against those already accepted:
// "1-2" set into an integer field gives "12". The whole view is decoded before text_ is replaced,
// which lets callers pass text_ itself.
void InputField::SetText(std::string_view text, bool notify) {
    // Characters the content type refuses are left out; the text ends where the limit is reached.
    std::u32string accepted;
    for (char32_t c : Decode(text)) {
        if (!Accepts(accepted, accepted.size(), c))
            continue;
        // Stopping here, rather than skipping, keeps a later and narrower character from slipping
        // in after one that did not fit.
        if (!Fits(accepted, c))
            break;
        accepted.push_back(c);
    }
    std::string next = Encode(accepted);
    const int length = static_cast<int>(accepted.size());
    // The caret is settled before the label is written and listeners run, because VisibleText
    // places its range by it.
    caretPosition_ = focused_ ? std::min(caretPosition_, length) : length;
    // An unchanged text raises no event, but the label is still written: the caret or the masking
    // may have changed.
    if (next == text_) {
        ForceLabelUpdate();
        return;
    }
    text_ = std::move(next);
    Changed(notify);
}

void InputField::SetCharacterLimit(int limit) {
    characterLimit_ = limit > 0 ? limit : 0;
    SetText(text_, true);
}

// Filters the present text by the new rules. Even when no character drops out, SetText redraws the
// label, so a switch to or from a masked type shows at once.
void InputField::SetContentType(ContentType type) {
    contentType_ = type;
    SetText(text_, true);
}

void InputField::SetTextComponent(const Handle<Text>& text) {
    textComponent_ = text;
    // A disabled field leaves the caret to OnEnable.
    if (isActiveAndEnabled())
        MakeCaret();
    ForceLabelUpdate();
}

void InputField::SetPlaceholder(const Handle<Graphic>& graphic) {
    placeholder_ = graphic;
    ForceLabelUpdate();
}

std::string InputField::displayText() const {
    if (!masked())
        return text_;
    // One '*' for each code point, not each byte, so a two-byte letter shows as one star.
    return std::string(static_cast<size_t>(Decode(text_).size()), '*');
}

// VisibleText also refreshes drawStart_ and drawEnd_, so writing the label and updating the range
// that the caret and clicks use are one step.
void InputField::ForceLabelUpdate() {
    if (Text* label = textComponent_.Get())
        label->SetText(VisibleText());
    if (Graphic* p = placeholder_.Get())
        p->SetEnabled(text_.empty());
}

// The label is brought up to date before the event, so a listener that asks for caret offsets gets
// those of the new text.
void InputField::Changed(bool notify) {
    ForceLabelUpdate();
    if (notify) {
        // Listeners may change the text; each gets the text of this change.
        const std::string value = text_;
        onValueChanged_.Invoke(value);
    }
}

// Does nothing without focus. A line break ends editing and is not stored; a character that is
// refused or does not fit leaves the text, caret and blink as they were.
void InputField::ProcessCharacter(char32_t c) {
    if (!focused_)
        return;
    if (c == '\n' || c == '\r') {
        EndEdit();
        return;
    }
    std::u32string current = Decode(text_);
    const auto at = static_cast<std::size_t>(std::clamp(caretPosition_, 0, static_cast<int>(current.size())));
    if (c == '\b') {
        Erase(true);
        return;
    }
    if (!Accepts(current, at, c) || !Fits(current, c))
        return;
    // Typing 'b' into "ac" with the caret at 1 gives "abc" and caret 2. Caret and text are both
    // set before Changed, which reads them for the label and hands control to listeners.
    current.insert(at, 1, c);
    caretPosition_ = static_cast<int>(at) + 1;
    text_ = Encode(current);
    RestartBlink();
    Changed(true);
}

// With "abc" and the caret at 2, Backspace removes index 1 and moves the caret to 1, while Delete
// removes index 2 and leaves it at 2. At the end where there is nothing to remove, it returns
// without an event.
void InputField::Erase(bool beforeCaret) {
    std::u32string current = Decode(text_);
    const auto at = static_cast<std::size_t>(std::clamp(caretPosition_, 0, static_cast<int>(current.size())));
    if (beforeCaret ? at == 0 : at == current.size())
        return;
    current.erase(beforeCaret ? at - 1 : at, 1);
    caretPosition_ = static_cast<int>(beforeCaret ? at - 1 : at);
    text_ = Encode(current);
    RestartBlink();
    Changed(true);
}

void InputField::SetCaretPosition(int position) {
    caretPosition_ = std::clamp(position, 0, static_cast<int>(Decode(text_).size()));
    RestartBlink();
    // A long text shows the stretch around the caret.
    ForceLabelUpdate();
}

std::u32string InputField::DisplayCharacters() const {
    std::u32string all = Decode(text_);
    if (masked())
        std::fill(all.begin(), all.end(), U'*');
    return all;
}

// Chooses the range of characters that fits the label and stores it. drawStart_ is kept between
// calls, so the text scrolls only as far as the caret forces it.
std::string InputField::VisibleText() {
    const std::u32string all = DisplayCharacters();
    const int count = static_cast<int>(all.size());
    drawStart_ = std::clamp(drawStart_, 0, count);
    drawEnd_ = count;
    const Text* label = textComponent_.Get();
    const std::shared_ptr<Font> font = label ? label->usedFont() : nullptr;
    const auto* rt = label ? dynamic_cast<const RectTransform*>(&label->transform()) : nullptr;
    const float width = rt ? rt->rect().width : 0.0f;
    const auto piece = [&](int from, int to) {
        return Encode(all.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)));
    };
    const auto advance = [&](int from, int to) {
        return font->AdvanceWidth(piece(from, to), label->fontSize());
    };
    // The font test must come first, since advance uses the font and the label. Without a font or
    // a width there is nothing to measure by, so the whole text is shown.
    if (!font || width <= 0.0f || advance(0, count) <= width) {
        drawStart_ = 0;
        return Encode(all);
    }
    // A text wider than the field shows the stretch around the caret: the start follows the caret left, moves
    // on until the caret fits, and comes back while the end of the text would leave room.
    if (!focused_)
        drawStart_ = 0;
    const int caret = focused_ ? std::clamp(caretPosition_, 0, count) : 0;
    // With 8 characters of 10 each in a width of 50 and the caret at 8, the start moves from 0 to
    // 3 and the range is [3, 8). Moving the caret to 2 then pulls the start to 2, giving [2, 7).
    drawStart_ = std::min(drawStart_, caret);
    while (drawStart_ < caret && advance(drawStart_, caret) > width)
        ++drawStart_;
    while (drawStart_ > 0 && advance(drawStart_ - 1, count) <= width)
        --drawStart_;
    drawEnd_ = drawStart_;
    while (drawEnd_ < count && advance(drawStart_, drawEnd_ + 1) <= width)
        ++drawEnd_;
    return piece(drawStart_, drawEnd_);
}

// Counts from drawStart_, not from the start of the text: with drawStart_ 3, position 5 gives
// characters 3 and 4, and a position before 3 gives an empty string.
std::string InputField::DisplayPrefix(int position) const {
    const std::u32string all = DisplayCharacters();
    const int from = std::clamp(drawStart_, 0, static_cast<int>(all.size()));
    const int to = std::clamp(position, from, static_cast<int>(all.size()));
    return Encode(all.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)));
}

float InputField::CaretOffset(int position) const {
    Text* label = textComponent_.Get();
    if (!label)
        return 0.0f;
    const std::shared_ptr<Font> font = label->usedFont();
    const auto* rt = dynamic_cast<const RectTransform*>(&label->transform());
    if (!font || !rt)
        return 0.0f;
    // Where the line starts, as the label aligns it, then the advance of what stands before the caret.
    const Font::Layout& layout = label->layout();
    const float line = layout.lineWidths.empty() ? 0.0f : layout.lineWidths.front();
    const float width = rt->rect().width;
    // Columns run left, centre, right. In a width of 100, a centred line of 40 starts at 30; with
    // no line at all its width is 0, so the caret stands at 50.
    const int column = static_cast<int>(label->alignment()) % 3;
    const float start = column == 0 ? 0.0f : column == 1 ? (width - line) * 0.5f : width - line;
    return start + font->AdvanceWidth(DisplayPrefix(position), label->fontSize());
}

// Measures each candidate with CaretOffset, so clicks and the drawn bar agree for every alignment.
// With offsets 0, 10 and 20, x = 14 gives 1; x = 15 is a tie and keeps the left one, also 1.
int InputField::PositionAt(float x) const {
    // Among the positions the label shows.
    const int count = static_cast<int>(Decode(text_).size());
    const int from = std::clamp(drawStart_, 0, count);
    const int to = std::clamp(drawEnd_, from, count);
    int best = from;
    float bestDistance = std::abs(CaretOffset(from) - x);
    for (int i = from + 1; i <= to; ++i) {
        const float distance = std::abs(CaretOffset(i) - x);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// The old routine is stopped before a new one starts; otherwise two would flip caretShown_ against
// each other. Callers that change the focus set focused_ first, as it decides whether a new blink
// begins.
void InputField::RestartBlink() {
    caretShown_ = true;
    if (blink_)
        StopRoutine(blink_);
    blink_ = {};
    if (focused_ && sceneObject().activeInHierarchy())
        blink_ = StartRoutine(Blink());
}

// Never returns by itself, so it relies on RestartBlink to stop it.
Routine InputField::Blink() {
    for (;;) {
        co_await WaitForSeconds(kBlinkHalfPeriod);
        caretShown_ = !caretShown_;
    }
}

bool InputField::Type(std::string_view text) {
    if (!focused_) {
        Click();
        // The tap lands at the field's centre; the programmatic user types on after the text.
        if (focused_)
            SetCaretPosition(static_cast<int>(Decode(text_).size()));
    }
    if (!focused_)
        return false;
    // A '\n' inside the text ends editing, and the characters after it are dropped by
    // ProcessCharacter while the focus is gone; the result is still true.
    for (char32_t c : Decode(text))
        ProcessCharacter(c);
    return true;
}

void InputField::Submit() {
    ProcessCharacter('\n');
}

void InputField::EndEdit() {
    if (!focused_)
        return;
    EventSystem& events = EventSystem::current();
    // Clearing the selection can reach Deactivate through OnDeselect; the call below then finds
    // the focus gone and returns, so the end is reported once.
    if (events.currentSelectedGameObject() == sceneObject().GetHandle())
        events.SetSelectedGameObject({});
    Deactivate();
}

void InputField::Deactivate() {
    if (!focused_)
        return;
    // Cleared first: a nested call returns at once, RestartBlink starts no new blink, and
    // VisibleText goes back to the start of the text.
    focused_ = false;
    RestartBlink();
    ForceLabelUpdate();
    const std::string value = text_;
    onEndEdit_.Invoke(value);
}

void InputField::OnMove(AxisEventData& eventData) {
    if (!focused_)
        Selectable::OnMove(eventData);
}

void InputField::OnSelect(BaseEventData& eventData) {
    Selectable::OnSelect(eventData);
    // A field already being edited keeps its caret when it is selected again.
    if (IsInteractable() && !focused_) {
        focused_ = true;
        SetCaretPosition(static_cast<int>(Decode(text_).size()));
    }
}

void InputField::OnPointerDown(PointerEventData& eventData) {
    // The press aims at what the label showed; focusing may show another stretch of a long text.
    const int shownFrom = drawStart_, shownTo = drawEnd_;
    Selectable::OnPointerDown(eventData);
    // If the label showed [0, 5) and focusing moved the range to [3, 8), a press on the second
    // character still has to mean position 1, so PositionAt must work on the old range. Both
    // branches below then compute the range anew.
    drawStart_ = shownFrom;
    drawEnd_ = shownTo;
    const Text* label = textComponent_.Get();
    const auto* rt = label ? dynamic_cast<const RectTransform*>(&label->transform()) : nullptr;
    if (!focused_ || !rt || eventData.button != PointerEventData::InputButton::Left)
        return;
    Vector2 local;
    if (RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, eventData.position,
                                                                 eventData.pressEventCamera(), local))
        SetCaretPosition(PositionAt(local.x - rt->rect().x));
    else
        ForceLabelUpdate();
}

void InputField::OnDeselect(BaseEventData& eventData) {
    Selectable::OnDeselect(eventData);
    Deactivate();
}

void InputField::OnEnable() {
    MakeCaret();
    ForceLabelUpdate();
}

// Makes the caret object once; later calls find caret_ set and do nothing, so it may run at each
// enabling.
void InputField::MakeCaret() {
    Text* label = textComponent_.Get();
    if (label && !caret_) {
        Transform* labelParent = label->transform().parent().Get();
        Handle<SceneObject> parent =
            labelParent ? labelParent->sceneObject().GetHandle() : Handle<SceneObject>{};
        Handle<SceneObject> caretObject =
            sceneObject().scene().CreateObject<RectTransform>(name() + " Input Caret", parent);
        if (caretObject) {
            caretObject->transform().SetAsFirstSibling();
            caretObject->SetLayer(sceneObject().layer());
            // Over the label's rectangle, so that the bar can follow the label's layout.
            auto& caretRect = dynamic_cast<RectTransform&>(caretObject->transform());
            if (const auto* labelRect = dynamic_cast<const RectTransform*>(&label->transform())) {
                caretRect.SetAnchors(labelRect->anchorMin(), labelRect->anchorMax());
                caretRect.SetPivot(labelRect->pivot());
                caretRect.SetSizeDelta(labelRect->sizeDelta());
                caretRect.SetAnchoredPosition(labelRect->anchoredPosition());
            }
            Handle<InputCaret> caret = caretObject->AddComponent<InputCaret>();
            caret->SetField(GetHandle<InputField>(), textComponent_);
            caret_ = caret;
        }
    }
}

void InputField::OnDisable() {
    // Ending the edit here stops the blink and raises onEndEdit before the base class handles the
    // disabling.
    Deactivate();
    Selectable::OnDisable();
}

// Checks on each update whether the field may still be used; the input handlers test it too, for
// events that arrive before the next update.
void InputField::OnUpdate() {
    if (focused_ && !IsInteractable())
        EndEdit();
}

void InputField::OnKeyDown(KeyEventData& eventData) {
    if (!focused_ || !IsInteractable())
        return;
    switch (eventData.key) {
        case KeyCode::Backspace:
            ProcessCharacter('\b');
            break;
        case KeyCode::Delete:
            Erase(false);
            break;
        case KeyCode::LeftArrow:
            SetCaretPosition(caretPosition_ - 1);
            break;
        case KeyCode::RightArrow:
            SetCaretPosition(caretPosition_ + 1);
            break;
        case KeyCode::Home:
            SetCaretPosition(0);
            break;
        case KeyCode::End:
            SetCaretPosition(static_cast<int>(Decode(text_).size()));
            break;
        case KeyCode::Return:
        case KeyCode::KeypadEnter:
            ProcessCharacter('\n');
            break;
        case KeyCode::Escape:
            EndEdit();
            break;
        default:
            // Leaves the event unused for keys the field does not handle. A handled key is marked
            // used even if it changed nothing, such as Backspace at the start.
            return;
    }
    eventData.used = true;
}

void InputField::OnTextInput(const std::string& text) {
    if (!focused_ || !IsInteractable())
        return;
    for (char32_t c : Decode(text)) {
        ProcessCharacter(c);
        // A line break or a listener may have ended editing, and the rest of the text is then
        // dropped.
        if (!focused_)
            return;
    }
}

}  // namespace Engine
