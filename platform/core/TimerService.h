#pragma once
// Where interval timers tick. The default service runs one real timer thread on the steady
// clock. The headless backend installs a VirtualTimerService driven from the Timers phase of the
// frame loop, so ticks are due on virtual time and fire on the first frame at or after their due
// time, on the main thread; a handler that posts to the dispatcher then runs its work in the
// Dispatch phase of that same frame.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Quorlin::Platform {

struct ElapsedEventArgs {
    // Wall clock (Time::WallClockMs) when the tick was raised.
    int64_t SignalTimeMs = 0;
};

namespace detail {

// The shared state of one IntervalTimer. The service holds it while a tick is pending, so the
// timer object can go away while a tick is queued; a bumped generation makes that tick stale.
struct TimerState {
    std::mutex mutex;
    std::function<void(const ElapsedEventArgs&)> handler;
    double intervalMs = 100.0;
    bool autoReset = true;
    bool enabled = false;
    uint64_t generation = 0;

    // Held while the handler runs, so the timer's destructor can wait out a running tick.
    std::mutex callMutex;
    std::atomic<std::thread::id> callingThread{};
};

} // namespace detail

class TimerService {
public:
    virtual ~TimerService();

    // Milliseconds on this service's clock.
    virtual double NowMs() const = 0;
    // Queues one tick of `state` at `dueMs`, valid while the state's generation is `generation`.
    void Schedule(std::shared_ptr<detail::TimerState> state, uint64_t generation, double dueMs);

    // The service new timer starts go to. SetCurrent(nullptr) restores the real thread service.
    static TimerService& Current();
    static void SetCurrent(TimerService* service);

protected:
    struct Entry {
        double due;
        uint64_t seq;
        std::shared_ptr<detail::TimerState> state;
        uint64_t generation;
    };
    // Fires every entry due at or before `nowMs`, in due order (ties in scheduling order),
    // rescheduling repeating timers. Called without `_mutex` held.
    void FireDue(double nowMs);
    // Earliest due time, or a negative value when nothing is queued. Caller holds `_mutex`.
    double NextDueLocked() const;
    virtual void OnScheduled() {}
    // Due time of the tick after one due at `due`.
    virtual double NextDue(double due, double intervalMs) const { return due + intervalMs; }

    mutable std::mutex _mutex;
    std::vector<Entry> _heap;
    uint64_t _seq = 0;

private:
    void Fire(const Entry& entry);
};

// Real time: one thread on the steady clock. Ticks run on that thread.
class ThreadTimerService final : public TimerService {
public:
    ThreadTimerService();
    ~ThreadTimerService() override;
    double NowMs() const override;

private:
    void OnScheduled() override;
    // After a stall (a suspended machine) the missed ticks are skipped, not delivered in a burst.
    double NextDue(double due, double intervalMs) const override;
    void Run();

    std::condition_variable _wake;
    bool _stopping = false;
    std::thread _thread;
};

// Virtual time: ticks fire inside Advance(), on the calling thread.
class VirtualTimerService final : public TimerService {
public:
    double NowMs() const override;
    // Moves the clock to `nowMs` (never backwards) and fires what became due.
    void Advance(double nowMs);
    size_t PendingCount() const;

private:
    double _now = 0.0;
};

} // namespace Quorlin::Platform
