/*
 * Keeps one line of UTF-8 text, with caret and anchor as byte offsets into it, and turns typed,
 * pasted and composed input into edits of that line. An edit removes the selection first, changes
 * the text, and ends in Changed, which redraws and tells listeners, or in Refresh when the text
 * stayed the same. The fields share one focus slot, so focusing one blurs another. Touches move
 * the focus while the component is enabled.
 */
#include "platform/engine/TextField.h"

#include "platform/engine/Graphic.h"
#include "platform/engine/Node.h"
#include "platform/engine/Utf8Text.h"

#include <algorithm>

namespace Quorlin::Platform {

namespace {
// Returned by reference so that Focus, Blur and OnDestroy can assign the shared pointer through
// it. The slot does not own the field.
TextField*& FocusedSlot() {
    static TextField* focused = nullptr;
    return focused;
}
} // namespace

TextField* TextField::Focused() {
    return FocusedSlot();
}

void TextField::Awake() {
    if (!GetNode()->GetComponent<Text>()) GetNode()->AddComponent<Text>();
    Refresh();
}

void TextField::OnEnable() {
    _down = TouchInput::Instance().AddFingerDownHandler([this](const Finger& f) {
        if (GetNode()->ContainsScreenPoint(f.screenPosition))
            Focus();
        else if (IsFocused())
            Blur();
    });
}

// The handler captures this, so it must not stay registered without the component. Zero means none
// is registered, as handler ids start at 1.
void TextField::OnDisable() {
    TouchInput::Instance().RemoveHandler(_down);
    _down = 0;
    if (IsFocused()) Blur();
}

void TextField::OnDestroy() {
    if (_down != 0) TouchInput::Instance().RemoveHandler(_down);
    _down = 0;
    // Cleared directly instead of through Blur, so no focus listener runs during destruction.
    if (FocusedSlot() == this) FocusedSlot() = nullptr;
}

void TextField::Focus() {
    if (IsFocused()) return;
    // The other field's listeners run here, at a moment when no field has the focus.
    if (TextField* other = FocusedSlot()) other->Blur();
    FocusedSlot() = this;
    onFocusChanged.Invoke(true);
}

void TextField::Blur() {
    if (!IsFocused()) return;
    FocusedSlot() = nullptr;
    _composition.clear(); // an unfinished composition is abandoned, as the input method does
    Refresh();
    onFocusChanged.Invoke(false);
}

void TextField::SetText(std::string_view text) {
    std::string clean = Utf8Text::CleanLine(text);
    // Cut after cleaning, so the cap counts only text that is kept.
    if (_limit > 0) clean = std::string(Utf8Text::Prefix(clean, _limit));
    _composition.clear();
    const bool changed = clean != _text;
    _text = std::move(clean);
    _caret = _anchor = _text.size();
    if (changed)
        Changed();
    else
        Refresh();
}

void TextField::SetPlaceholder(std::string text) {
    _placeholder = Utf8Text::CleanLine(text);
    Refresh();
}

void TextField::SetCharacterLimit(size_t codePoints) {
    _limit = codePoints;
    // Going through SetText applies the cap, puts the caret at the end and notifies listeners if
    // the text got shorter.
    if (_limit > 0 && Utf8Text::CodePoints(_text) > _limit) SetText(_text);
}

// Counts the code points before the byte offset: in "aé" a caret at byte 3 is reported as 2.
size_t TextField::Caret() const {
    return Utf8Text::CodePoints(std::string_view(_text).substr(0, _caret));
}

size_t TextField::SelectionAnchor() const {
    return Utf8Text::CodePoints(std::string_view(_text).substr(0, _anchor));
}

std::string TextField::SelectedText() const {
    const size_t a = std::min(_caret, _anchor), b = std::max(_caret, _anchor);
    return _text.substr(a, b - a);
}

void TextField::SetCaret(size_t codePoint, bool extendSelection) {
    _caret = Utf8Text::OffsetOf(_text, codePoint);
    if (!extendSelection) _anchor = _caret;
    Refresh();
}

void TextField::MoveCaret(int codePoints, bool extendSelection) {
    if (!extendSelection && HasSelection()) {
        // An arrow key without shift collapses the selection to its side.
        _caret = codePoints < 0 ? std::min(_caret, _anchor) : std::max(_caret, _anchor);
    } else {
        // The sign of codePoints picks the loop: the other one ends at once, and zero runs
        // neither.
        for (int k = 0; k < codePoints; ++k)
            _caret = Utf8Text::NextBoundary(_text, _caret);
        for (int k = 0; k > codePoints; --k)
            _caret = Utf8Text::PreviousBoundary(_text, _caret);
    }
    if (!extendSelection) _anchor = _caret;
    Refresh();
}

void TextField::SelectAll() {
    _anchor = 0;
    _caret = _text.size();
    Refresh();
}

// Leaves caret and anchor together at the gap. It neither redraws nor notifies, so the caller must
// do that.
void TextField::EraseSelection() {
    const size_t a = std::min(_caret, _anchor), b = std::max(_caret, _anchor);
    _text.erase(a, b - a);
    _caret = _anchor = a;
}

// Expects cleaned text and no selection. With a cap of 5, "abcd" with "bc" selected has 2 code
// points left after the erase, so "xyz" fits whole and gives "axyzd".
void TextField::Insert(std::string_view clean) {
    if (_limit > 0) {
        const size_t used = Utf8Text::CodePoints(_text);
        const size_t room = used >= _limit ? 0 : _limit - used;
        clean = Utf8Text::Prefix(clean, room);
    }
    _text.insert(_caret, clean);
    _caret += clean.size();
    _anchor = _caret;
}

void TextField::CommitText(std::string_view utf8) {
    // Committed text ends any composition: the input method has replaced it by this.
    _composition.clear();
    const std::string clean = Utf8Text::CleanLine(utf8);
    // Compared afterwards, because a commit can leave the text as it was: empty input, a full
    // field, or a selection replaced by the same text.
    const std::string before = _text;
    if (HasSelection()) EraseSelection();
    Insert(clean);
    if (_text != before)
        Changed();
    else
        Refresh();
}

void TextField::Backspace() {
    if (Composing()) return; // the input method edits its own composition
    if (HasSelection()) {
        EraseSelection();
    } else if (_caret > 0) {
        const size_t from = Utf8Text::PreviousBoundary(_text, _caret);
        _text.erase(from, _caret - from);
        _caret = _anchor = from;
    } else {
        return;
    }
    Changed();
}

void TextField::Delete() {
    if (Composing()) return;
    if (HasSelection()) {
        EraseSelection();
    } else if (_caret < _text.size()) {
        const size_t to = Utf8Text::NextBoundary(_text, _caret);
        _text.erase(_caret, to - _caret);
    } else {
        return;
    }
    Changed();
}

void TextField::SetComposition(std::string_view utf8, int cursor) {
    (void)cursor; // the caret stays after the composed text; the method's own cursor is not drawn
    _composition = Utf8Text::CleanLine(utf8);
    // What is being composed replaces a selection, as committing it would.
    if (Composing() && HasSelection()) {
        // The erased selection is a real change of the text, so listeners hear of it although the
        // composition itself is not reported.
        EraseSelection();
        Changed();
        return;
    }
    Refresh();
}

std::string TextField::DisplayText() const {
    if (ShowingPlaceholder()) return _placeholder;
    if (_composition.empty()) return _text;
    std::string shown = _text;
    shown.insert(_caret, _composition);
    return shown;
}

void TextField::Changed() {
    // Redrawn first, so listeners find the Text graphic up to date.
    Refresh();
    onValueChanged.Invoke(_text);
}

void TextField::Refresh() {
    if (Node* node = GetNode())
        if (auto* text = node->GetComponent<Text>()) text->SetText(DisplayText());
}

} // namespace Quorlin::Platform
