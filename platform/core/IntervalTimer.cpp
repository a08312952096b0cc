#include "platform/core/IntervalTimer.h"

#include "platform/core/MainThreadDispatcher.h"

#include <cmath>
#include <stdexcept>

namespace Quorlin::Platform {
namespace {

void CheckInterval(double ms) {
    if (!std::isfinite(ms) || ms <= 0.0 || ms > 2147483647.0) {
        throw std::invalid_argument("IntervalTimer: interval must be greater than 0 and at most 2147483647 ms");
    }
}

} // namespace

IntervalTimer::IntervalTimer() : _state(std::make_shared<detail::TimerState>()) {}

IntervalTimer::IntervalTimer(double intervalMs) : IntervalTimer() {
    CheckInterval(intervalMs);
    _state->intervalMs = intervalMs;
}

IntervalTimer::~IntervalTimer() {
    Stop();
    // A handler running on another thread may still use what its owner is tearing down; wait
    // for it. From inside the handler itself (the timer destroyed by its own tick) there is
    // nothing to wait for.
    if (_state->callingThread.load() != std::this_thread::get_id()) {
        std::lock_guard call(_state->callMutex);
    }
}

double IntervalTimer::Interval() const {
    std::lock_guard lock(_state->mutex);
    return _state->intervalMs;
}

void IntervalTimer::SetInterval(double intervalMs) {
    CheckInterval(intervalMs);
    std::lock_guard lock(_state->mutex);
    _state->intervalMs = intervalMs;
    if (_state->enabled) StartLocked();
}

bool IntervalTimer::AutoReset() const {
    std::lock_guard lock(_state->mutex);
    return _state->autoReset;
}

void IntervalTimer::SetAutoReset(bool autoReset) {
    std::lock_guard lock(_state->mutex);
    _state->autoReset = autoReset;
}

bool IntervalTimer::Enabled() const {
    std::lock_guard lock(_state->mutex);
    return _state->enabled;
}

void IntervalTimer::SetEnabled(bool enabled) {
    if (enabled) {
        Start();
    } else {
        Stop();
    }
}

void IntervalTimer::Start() {
    std::lock_guard lock(_state->mutex);
    if (_state->enabled) return;
    StartLocked();
}

void IntervalTimer::StartLocked() {
    _state->enabled = true;
    const uint64_t generation = ++_state->generation;
    TimerService& service = TimerService::Current();
    service.Schedule(_state, generation, service.NowMs() + _state->intervalMs);
}

void IntervalTimer::Stop() {
    std::lock_guard lock(_state->mutex);
    _state->enabled = false;
    ++_state->generation;
}

void IntervalTimer::SetElapsed(ElapsedHandler handler) {
    std::lock_guard lock(_state->mutex);
    _state->handler = std::move(handler);
}

// The dispatcher is fetched here, on the thread that sets the timer up, not in the tick: its
// first use binds the main thread, and that must never be the timer thread.
IntervalTimer::ElapsedHandler IntervalTimer::OnMainThread(std::function<void()> work) {
    auto* dispatcher = &MainThreadDispatcher::Instance();
    return [dispatcher, work = std::move(work)](const ElapsedEventArgs&) { dispatcher->Post(work); };
}

IntervalTimer::ElapsedHandler IntervalTimer::OnMainThread(std::function<void(const ElapsedEventArgs&)> work) {
    auto* dispatcher = &MainThreadDispatcher::Instance();
    return [dispatcher, work = std::move(work)](const ElapsedEventArgs& args) {
        dispatcher->Post([work, args] { work(args); });
    };
}

}  // namespace Quorlin::Platform
