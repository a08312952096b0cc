/*
 * Holds at most one KeyInput handler at a time, with a non-zero _id marking it as held, and turns
 * a key press into a click only for a button that is active and interactive.
 */
#include "screens/DialogKeys.h"

#include "platform/engine/Button.h"
#include "platform/engine/Node.h"

namespace Korvo::Game {

namespace P = Quorlin::Platform;

void DialogKeys::Open(P::KeyInput::Handler handler) {
    if (_id != 0) return;
    _id = P::KeyInput::Instance().AddHandler(std::move(handler));
}

void DialogKeys::Close() {
    if (_id == 0) return;
    P::KeyInput::Instance().RemoveHandler(_id);
    _id = 0;
}

bool DialogKeys::Press(P::Button* button) {
    if (button == nullptr || !button->GetNode()->ActiveInHierarchy() || !button->IsInteractive()) return false;
    button->Click();
    return true;
}

} // namespace Korvo::Game
