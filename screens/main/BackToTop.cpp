#include "screens/main/BackToTop.h"

#include "platform/engine/InputActivity.h"
#include "platform/engine/Node.h"
#include "platform/engine/ScrollArea.h"

namespace Korvo::Game {

namespace P = Quorlin::Platform;

void BackToTop::Start(P::ScrollArea* area) {
    _moving = true;
    if (area) area->SetScrollOffset(area->ScrollOffset()); // stops a flick
}

void BackToTop::Step(P::ScrollArea& area, P::Node* button) {
    const float y = area.ScrollOffset().y;
    if (button) button->SetActive(y > kTopY);
    if (y <= kTopY) _moving = false;
    // The click on the button itself was a press of an earlier frame; any new press takes over.
    if (P::InputActivity::WentDownThisFrame()) {
        _moving = false;
    } else if (_moving) {
        const float next = y * kKeepPerFrame;
        area.SetScrollOffset({0.0f, next <= kTopY ? 0.0f : next});
    }
}

} // namespace Korvo::Game
