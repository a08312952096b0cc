#pragma once
// A lane button that tells when a finger goes down on it, comes up, or is lost, each with the
// button's node name. The plain button only reports clicks, which come too late for a rhythm
// game and never for a finger lifted outside.
#include <string>

#include "platform/engine/Button.h"

namespace Korvo::Game {

class PlayRoomTouchButton : public Quorlin::Platform::Button {
public:
    Quorlin::Platform::Event<const std::string&> TouchedBegan;
    Quorlin::Platform::Event<const std::string&> TouchedEnded;
    // The press was lost without a lift: the button was disabled or deactivated under the finger.
    Quorlin::Platform::Event<const std::string&> TouchedCanceled;

    void PointerDown(int finger, Quorlin::Platform::Vec2 screen) override;
    void PointerUp(int finger, Quorlin::Platform::Vec2 screen, bool over) override;

protected:
    void OnDisable() override;

private:
    std::string Name() const;
};

} // namespace Korvo::Game
