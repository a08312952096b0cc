#pragma once
// The audio-output offset of the settings panel, in milliseconds within ±1000: typed into its
// field (digits and a leading minus, at most five characters; committed on Enter or when the
// field loses focus) or stepped by its − and + buttons (5 ms a tap). Each committed value is
// stored at once under the window's offset setting; the window reads it when it opens its
// audio output, so a change applies at the next start.
//
// Text that is not a number is refused with a toast: a character other than a digit or a
// leading minus never enters the field, and an empty field (or a lone minus) goes back to the
// stored value when committed. Numbers beyond the range are clamped to it. Full-width digits
// and minus signs (as a Japanese or Korean input method types them) count as their plain forms.
#include <string>
#include <string_view>

#include "platform/engine/Button.h"
#include "platform/engine/Component.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/TextField.h"

namespace Korvo::Game {

class OffsetEntry : public Quorlin::Platform::Component {
public:
    static constexpr int kStepMs = 5;
    static constexpr size_t kMaxCharacters = 5; // "-1000"

    Quorlin::Platform::ComponentRef<Quorlin::Platform::Button> minusButton;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Button> plusButton;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::TextField> valueField;
    // The field's box, tinted while the field has focus (optional).
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Image> fieldBox;
    Quorlin::Platform::Color focusColor{1, 1, 1, 1};

    int Value() const { return _value; }
    // Clamps, shows and stores the value.
    void SetValue(int milliseconds);
    void Step(int steps) { SetValue(_value + steps * kStepMs); }
    // Takes the field's text as the value (Enter, loss of focus).
    void Commit();
    // Puts the stored value back into the field, dropping what was typed.
    void Revert();

    // The typed text in plain characters (full-width digits and minus signs made plain), and
    // whether it may stand in the field while being typed: "", "-", or an optional leading
    // minus and digits.
    static std::string Normalize(std::string_view text);
    static bool IsPartialNumber(std::string_view text);

    void Load(const Quorlin::Platform::LayoutFields& fields) override;

protected:
    void Awake() override;

private:
    void Show();
    void Typed(const std::string& text);
    void Refuse();

    int _value = 0;
    std::string _lastGood;
    bool _editing = false; // the entry itself is changing the field's text
    float _lastRefusal = -1000.0f;
    Quorlin::Platform::Color _boxColor{1, 1, 1, 1};
};

} // namespace Korvo::Game
