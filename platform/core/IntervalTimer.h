#pragma once
// A repeating timer. Its Elapsed handler runs on the timer service's thread (a real timer thread,
// or the main thread during the Timers phase under the headless backend's virtual time), so a
// handler must not touch game state: it hands the work to the main thread, usually with
// IntervalTimer::OnMainThread(work). A tick handed over before Stop() still runs its work.
//
// Start() schedules the first tick one interval from now on the current TimerService; ticks
// repeat at a fixed rate while AutoReset is on. Destroying the timer stops it and waits for a
// handler that is running on another thread to return.
#include "platform/core/TimerService.h"

#include <functional>
#include <memory>

namespace Quorlin::Platform {

class IntervalTimer {
public:
    using ElapsedHandler = std::function<void(const ElapsedEventArgs&)>;

    // Disabled, 100 ms, repeating.
    IntervalTimer();
    // Throws std::invalid_argument unless 0 < intervalMs <= 2^31 - 1.
    explicit IntervalTimer(double intervalMs);
    ~IntervalTimer();
    IntervalTimer(const IntervalTimer&) = delete;
    IntervalTimer& operator=(const IntervalTimer&) = delete;

    double Interval() const;
    // Changing the interval of a running timer restarts its count from now.
    void SetInterval(double intervalMs);

    bool AutoReset() const;
    void SetAutoReset(bool autoReset);

    bool Enabled() const;
    // true = Start(), false = Stop().
    void SetEnabled(bool enabled);
    // No effect on a timer that is already running.
    void Start();
    // Drops the pending tick; a tick already handed to the main thread is not recalled.
    void Stop();
    bool IsRunning() const { return Enabled(); }

    // The tick handler (one slot; a new one replaces the old).
    void SetElapsed(ElapsedHandler handler);

    // A handler that posts `work` to the main-thread dispatcher, where it runs in the next
    // Dispatch phase (the same frame under virtual time).
    static ElapsedHandler OnMainThread(std::function<void()> work);
    static ElapsedHandler OnMainThread(std::function<void(const ElapsedEventArgs&)> work);

private:
    void StartLocked();
    std::shared_ptr<detail::TimerState> _state;
};

} // namespace Quorlin::Platform
