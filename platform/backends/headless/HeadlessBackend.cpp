/*
 * Drives the frame loop from a frame counter. The constructor points the clocks and timers at this
 * object's virtual seconds, and RunFrame waits for workers, advances those seconds, publishes the
 * frame time and then runs the loop. The destructor detaches what refers to this object.
 */
#include "platform/backends/headless/HeadlessBackend.h"

#include "platform/core/FrameLoop.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadDispatcher.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/WorkerPool.h"

#include <cmath>
#include <stdexcept>

namespace Quorlin::Platform {

HeadlessBackend::HeadlessBackend(double fps) : HeadlessBackend(Options{fps, std::nullopt, std::nullopt, {}}) {}

HeadlessBackend::HeadlessBackend(const Options& options) : _options(options) {
    if (!std::isfinite(_options.fps) || _options.fps <= 0.0) {
        throw std::invalid_argument("HeadlessBackend: fps must be a positive number");
    }
    // A zero or negative wait falls back to 10 seconds.
    if (_options.workerWait.count() <= 0) _options.workerWait = std::chrono::milliseconds(10000);

    auto& dispatcher = MainThreadDispatcher::Instance(); // installs the Dispatch hook
    dispatcher.SetMainThread();
    Time::Reset();
    Time::SetFrame(0, 0.0f, 0.0f);
    Time::SetAudioTimeSource([this] { return _seconds; });
    if (_options.wallClockStartMs) {
        const int64_t start = *_options.wallClockStartMs;
        // Rounds down to whole milliseconds: at 60 fps, frame 1 reads start + 16.
        Time::SetWallClockSource([this, start] { return start + static_cast<int64_t>(std::floor(_seconds * 1000.0)); });
    }
    if (_options.randomSeed) Random::Shared().Seed(*_options.randomSeed);
    TimerService::SetCurrent(&_timers);
    // Advance receives the absolute virtual time in milliseconds, not a delta.
    FrameLoop::Instance().SetPhaseHook(FramePhase::Timers, [this] { _timers.Advance(_seconds * 1000.0); });
}

// The hook and the clock sources capture this, and the current timer service is a member, so they
// are detached before the members are destroyed.
HeadlessBackend::~HeadlessBackend() {
    FrameLoop::Instance().SetPhaseHook(FramePhase::Timers, {});
    TimerService::SetCurrent(nullptr);
    // Worker jobs still running post into the dispatcher, not into this object; wait for them so
    // a following backend starts from a quiet pool.
    WorkerPool::Instance().WaitIdle(_options.workerWait);
    Time::Reset();
}

void HeadlessBackend::WaitForWorkers() {
    auto& pool = WorkerPool::Instance();
    if (pool.InFlight() == 0) return;
    if (!pool.WaitIdle(_options.workerWait)) {
        Log::Warning("HeadlessBackend >> worker jobs still running after " +
                     std::to_string(_options.workerWait.count()) + " ms; frame " + std::to_string(_nextFrame) +
                     " goes on without them");
    }
}

void HeadlessBackend::RunFrame() {
    // Frame 0 skips the wait, so jobs started before the first frame do not hold it up.
    if (_nextFrame > 0) WaitForWorkers();
    const int64_t n = _nextFrame++;
    // Dividing the frame number avoids the rounding drift of summed deltas: at 60 fps, frame 90 is
    // 1.5 s. It must be set before the loop runs, because the timer hook and clock sources read
    // it.
    _seconds = static_cast<double>(n) / _options.fps;
    const float delta = n == 0 ? 0.0f : static_cast<float>(1.0 / _options.fps);
    Time::SetFrame(n, static_cast<float>(_seconds), delta);
    FrameLoop::Instance().RunFrame();
}

void HeadlessBackend::RunFrames(int64_t count) {
    for (int64_t i = 0; i < count; ++i) RunFrame();
}

// With maxFrames of 0 the predicate is still checked once, and no frame runs.
bool HeadlessBackend::RunUntil(const std::function<bool()>& predicate, int64_t maxFrames) {
    for (int64_t i = 0; i < maxFrames; ++i) {
        if (predicate()) return true;
        RunFrame();
    }
    return predicate();
}

} // namespace Quorlin::Platform
