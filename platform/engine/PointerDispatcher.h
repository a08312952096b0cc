#pragma once
// Routes fingers to controls: a finger going down is given to the topmost raycast-target
// graphic under it (hierarchy order, later on top; scenes in load order), and from there to
// the nearest Selectable on that node or above. That control then follows the finger until it
// is lifted; the lift counts as "over" when the topmost graphic under the finger still leads
// to the same control.
#include <utility>
#include <vector>

#include "platform/engine/Button.h"
#include "platform/engine/TouchInput.h"

namespace Quorlin::Platform {

class PointerDispatcher {
public:
    static PointerDispatcher& Instance();
    void Attach();
    void Detach();

    // The topmost graphic that takes a touch at this screen point, or null.
    static Graphic* Raycast(Vec2 screen);
    // The control a touch at this point would reach, or null.
    static Selectable* SelectableAt(Vec2 screen);

private:
    void Down(const Finger& f);
    void Move(const Finger& f);
    void Up(const Finger& f);
    std::vector<std::pair<int, ComponentRef<Selectable>>>::iterator FindCaptured(int finger);
    // The control each finger is captured by (few fingers: a small list whose storage is kept).
    std::vector<std::pair<int, ComponentRef<Selectable>>> _captured;
    TouchInput::HandlerId _down = 0, _move = 0, _up = 0;
};

} // namespace Quorlin::Platform
