#include "playroom/view/lanes/PlayRoomTouchButton.h"

#include "platform/engine/Node.h"

namespace Korvo::Game {

std::string PlayRoomTouchButton::Name() const {
    return GetNode() ? GetNode()->Name() : std::string();
}

void PlayRoomTouchButton::PointerDown(int finger, Quorlin::Platform::Vec2 screen) {
    const bool wasPressed = Pressed();
    Button::PointerDown(finger, screen);
    if (!wasPressed && Pressed()) TouchedBegan.Invoke(Name());
}

void PlayRoomTouchButton::PointerUp(int finger, Quorlin::Platform::Vec2 screen, bool over) {
    const bool wasPressed = Pressed();
    Button::PointerUp(finger, screen, over);
    // Lifted anywhere, the lane is released: a finger slid off the key has still let go of it.
    if (wasPressed && !Pressed()) TouchedEnded.Invoke(Name());
}

void PlayRoomTouchButton::OnDisable() {
    const bool wasPressed = Pressed();
    Button::OnDisable();
    if (wasPressed) TouchedCanceled.Invoke(Name());
}

} // namespace Korvo::Game
