#pragma once
// Device vibration on the desktop: a short rumble of the first connected game controller that
// can rumble. Without one, or without the window, a vibration does nothing (said once in the
// log). Main thread only.
#include <cstdint>

namespace Quorlin::Platform {

class SdlRumble {
public:
    // True when a controller rumbled.
    static bool Vibrate(int64_t milliseconds);
};

} // namespace Quorlin::Platform
