#pragma once
// Paces the window's frames when nothing else does: with a software renderer, or a renderer
// without vsync, frames would run as fast as they can be drawn (a core spinning for an idle
// screen). The pacer keeps a schedule of frame deadlines `interval` apart and tells the loop how
// long to sleep after a frame; a frame that ran late moves the schedule on instead of bursting
// to catch up.
//
// Pure arithmetic on seconds of a steady clock, so it is tested with explicit times.
namespace Quorlin::Platform {

class FramePacer {
public:
    static constexpr double kFallbackRate = 120.0;

    // The cap for a display refreshing at `displayHz` (0 or less: unknown): the display's rate,
    // else kFallbackRate.
    static double CapFor(int displayHz);

    // `rate` frames a second; 0 or less: no pacing (every sleep is 0).
    explicit FramePacer(double rate = 0);

    double Rate() const { return _rate; }
    bool Active() const { return _rate > 0; }

    // Called when a frame's work is done at `now`; the seconds to sleep before the next frame.
    double SleepAfterFrame(double now);

private:
    double _rate;
    double _interval;
    double _deadline = -1; // the next frame's start; < 0 before the first frame
};

} // namespace Quorlin::Platform
