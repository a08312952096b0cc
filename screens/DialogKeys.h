#pragma once
// A dialog's hold on the command keys while it is open: Enter presses its main button, Escape
// its cancel or close button. The handler goes on KeyInput's stack when the dialog opens (shown)
// and comes off when it closes (hidden, dismissed or destroyed), so the dialog shown last
// answers first and a closed one never does.
#include <functional>

#include "platform/engine/KeyInput.h"

namespace Quorlin::Platform {
class Button;
}

namespace Korvo::Game {

class DialogKeys {
public:
    DialogKeys() = default;
    ~DialogKeys() { Close(); }
    DialogKeys(const DialogKeys&) = delete;
    DialogKeys& operator=(const DialogKeys&) = delete;

    // Idempotent: a dialog opened twice holds one handler.
    void Open(Quorlin::Platform::KeyInput::Handler handler);
    void Close();
    bool IsOpen() const { return _id != 0; }

    // Clicks `button` as a tap would, when it is shown and interactable; false otherwise.
    static bool Press(Quorlin::Platform::Button* button);

private:
    Quorlin::Platform::KeyInput::HandlerId _id = 0;
};

} // namespace Korvo::Game
