#pragma once
// A small numeric entry of the settings panel: the audio-output offset in milliseconds, stepped
// by its − and + buttons (5 ms a tap) within ±1000 ms, stored at once under the window's offset
// setting. The window reads it when it opens its audio output, so a change applies at the next
// start.
#include "platform/engine/Button.h"
#include "platform/engine/Component.h"
#include "platform/engine/Graphic.h"

namespace Korvo::Game {

class OffsetEntry : public Quorlin::Platform::Component {
public:
    static constexpr int kStepMs = 5;

    Quorlin::Platform::ComponentRef<Quorlin::Platform::Button> minusButton;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Button> plusButton;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Text> valueLabel;

    int Value() const { return _value; }
    // Clamps, shows and stores the value.
    void SetValue(int milliseconds);
    void Step(int steps) { SetValue(_value + steps * kStepMs); }

    void Load(const Quorlin::Platform::LayoutFields& fields) override;

protected:
    void Awake() override;

private:
    void Show();
    int _value = 0;
};

} // namespace Korvo::Game
