#pragma once
// Whether a key or a finger went down in the current frame: screens that wait for "any key or
// touch" (skipping an animation, closing a notice) ask this instead of adding handlers of their
// own. The touch and key inputs note each press as they deliver it; text typed into a focused
// field counts too.
#include <cstdint>

namespace Quorlin::Platform {

class InputActivity {
public:
    static void NoteDown();
    static bool WentDownThisFrame();
    // The frame of the last press, -1 before the first.
    static int64_t LastDownFrame();
    static void Reset();
};

} // namespace Quorlin::Platform
