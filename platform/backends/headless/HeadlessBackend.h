#pragma once
// The backend without a window: one virtual time drives every clock, so a run is repeatable to
// the frame and goes as fast as the CPU allows.
//
// Frame n (the first RunFrame() is frame 0): frame clock (float)(n / fps) computed in double,
// audio clock n / fps (double), delta time (float)(1 / fps) (0 for frame 0). Interval timers tick
// on a VirtualTimerService advanced to n * 1000 / fps ms in the Timers phase, so a tick fires in
// the first frame at or after its due time and the work it posts runs in that frame's Dispatch.
//
// Worker jobs take zero virtual time: before it advances to the next frame the backend waits (in
// real time, bounded by Options::workerWait) until every job in flight on the WorkerPool has
// finished and posted its continuation, so a job started in frame n resumes its awaiter in frame
// n + 1 whatever the machine's speed. If the bound is hit (a job that never ends), the frame goes
// on and a warning is logged: the run is then no longer guaranteed to be repeatable.
//
// One backend at a time. It takes the calling thread as the main thread; its destructor puts the
// real timer service and the default clocks back.
#include "platform/core/TimerService.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace Quorlin::Platform {

class HeadlessBackend {
public:
    struct Options {
        double fps = 60.0;
        // When set, the wall clock reads this start (ms since 1970) plus the virtual time, so
        // time stamps are repeatable too. Otherwise the OS wall clock is used.
        std::optional<int64_t> wallClockStartMs;
        // When set, Random::Shared() is seeded with it.
        std::optional<uint64_t> randomSeed;
        std::chrono::milliseconds workerWait{10000};
    };

    explicit HeadlessBackend(double fps = 60.0);
    explicit HeadlessBackend(const Options& options);
    ~HeadlessBackend();
    HeadlessBackend(const HeadlessBackend&) = delete;
    HeadlessBackend& operator=(const HeadlessBackend&) = delete;

    void RunFrame();
    void RunFrames(int64_t count);
    // Runs frames until `predicate` holds (checked before each frame and after the last one),
    // at most `maxFrames` of them. Returns whether it held.
    bool RunUntil(const std::function<bool()>& predicate, int64_t maxFrames);

    double Fps() const { return _options.fps; }
    // The number the next RunFrame() will give its frame.
    int64_t NextFrame() const { return _nextFrame; }
    // Virtual seconds of the current frame (n / fps).
    double VirtualSeconds() const { return _seconds; }
    VirtualTimerService& Timers() { return _timers; }

private:
    void WaitForWorkers();

    Options _options;
    int64_t _nextFrame = 0;
    double _seconds = 0.0;
    VirtualTimerService _timers;
};

} // namespace Quorlin::Platform
