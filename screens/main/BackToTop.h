#pragma once
// The back-to-top motion of a song list (the main list and the result screen): its button shows
// while the content is below its top, and once started the content glides up a tenth of the way
// per frame until it arrives or the player presses anything. The screen owns one, starts it from
// its button and steps it from its Update.
namespace Quorlin::Platform {
class Node;
class ScrollArea;
} // namespace Quorlin::Platform

namespace Korvo::Game {

class BackToTop {
public:
    // Where the content counts as at the top, and the share of the way left after each frame.
    static constexpr float kTopY = 1.0f;
    static constexpr float kKeepPerFrame = 0.9f;

    // The motion starts; a flick under way on `area` (may be null) stops where it is.
    void Start(Quorlin::Platform::ScrollArea* area);
    // The motion ends where the content is (the keyboard's highlight takes over, say).
    void Stop() { _moving = false; }
    bool IsMoving() const { return _moving; }

    // One frame: `button` (may be null) shows while the content is below the top; the motion ends
    // at the top or on a key or touch going down this frame, else the content moves up.
    void Step(Quorlin::Platform::ScrollArea& area, Quorlin::Platform::Node* button);

private:
    bool _moving = false;
};

} // namespace Korvo::Game
