#pragma once
// A one-line text input: focus by touching it (a touch elsewhere blurs it), a caret and a
// selection in code points, backspace/delete, paste, a cap on the number of code points, a
// placeholder shown while empty, and input-method composition (Japanese kana-kanji, Korean
// hangul): the text being composed shows at the caret until the method commits it.
//
// Text arrives the way SDL delivers it, and the window backend routes its events to the focused
// field (TextField::Focused()):
//   SDL_TEXTINPUT   -> CommitText(utf8)          committed text, typed or from the input method
//   SDL_TEXTEDITING -> SetComposition(utf8, cursor) the text in composition ("" ends it)
// Scripted runs and tests call the same two methods.
//
// The node's Text graphic (added when missing) shows DisplayText().
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/TouchInput.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace Quorlin::Platform {

class TextField : public Component {
public:
    // The field that takes typed text now, or null.
    static TextField* Focused();

    const std::string& GetText() const { return _text; }
    // Replaces the text (cleaned and capped), caret at its end, composition dropped.
    void SetText(std::string_view text);
    const std::string& Placeholder() const { return _placeholder; }
    void SetPlaceholder(std::string text);
    // At most this many code points (0: no cap). Shortens the current text when needed.
    void SetCharacterLimit(size_t codePoints);
    size_t CharacterLimit() const { return _limit; }

    void Focus();
    void Blur();
    bool IsFocused() const { return Focused() == this; }

    // Caret and selection anchor in code points; equal when nothing is selected.
    size_t Caret() const;
    size_t SelectionAnchor() const;
    bool HasSelection() const { return _anchor != _caret; }
    std::string SelectedText() const;
    void SetCaret(size_t codePoint, bool extendSelection = false);
    void MoveCaret(int codePoints, bool extendSelection = false);
    void SelectAll();

    // Editing, as keys and the clipboard ask for it; each replaces a selection first.
    void CommitText(std::string_view utf8);
    void Paste(std::string_view utf8) { CommitText(utf8); }
    void Backspace();
    void Delete();

    // Input-method composition: shown at the caret, not part of GetText() until committed.
    void SetComposition(std::string_view utf8, int cursor = -1);
    const std::string& Composition() const { return _composition; }
    bool Composing() const { return !_composition.empty(); }

    // The text shown: the text with the composition at the caret, or the placeholder when both
    // are empty.
    std::string DisplayText() const;
    bool ShowingPlaceholder() const { return _text.empty() && _composition.empty(); }

    Event<const std::string&> onValueChanged;
    Event<bool> onFocusChanged;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Insert(std::string_view clean);
    void EraseSelection();
    void Changed();
    void Refresh();

    std::string _text;
    std::string _placeholder;
    std::string _composition;
    size_t _limit = 0;
    size_t _caret = 0; // byte offsets on code point boundaries
    size_t _anchor = 0;
    TouchInput::HandlerId _down = 0;
};

} // namespace Quorlin::Platform
