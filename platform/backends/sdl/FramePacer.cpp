#include "platform/backends/sdl/FramePacer.h"

namespace Quorlin::Platform {

double FramePacer::CapFor(int displayHz) {
    return displayHz > 0 ? static_cast<double>(displayHz) : kFallbackRate;
}

FramePacer::FramePacer(double rate) : _rate(rate > 0 ? rate : 0), _interval(rate > 0 ? 1.0 / rate : 0) {}

double FramePacer::SleepAfterFrame(double now) {
    if (!Active()) return 0;
    if (_deadline < 0) _deadline = now;
    _deadline += _interval;
    // More than a frame behind (a slow frame, a stall): start the schedule again from now rather
    // than running the missed frames back to back.
    if (_deadline < now - _interval) _deadline = now;
    return _deadline > now ? _deadline - now : 0;
}

} // namespace Quorlin::Platform
