/*
 * Keeps pending ticks in a heap and runs their handlers when a clock reaches them. Schedule adds
 * an entry, FireDue pops the due ones one at a time, and Fire drops stale ones, queues the next
 * tick of a repeating timer and calls the handler. ThreadTimerService drives this from its own
 * thread, VirtualTimerService from Advance. The heap lock may be taken while a timer's state lock
 * is held, never the other way round, and no handler runs under either.
 */
#include "platform/core/TimerService.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace Quorlin::Platform {
namespace {

// Virtual frame times are n * 1000 / fps in double; a due time built from the same numbers by
// additions may land a rounding step above the frame meant to fire it.
constexpr double kDueToleranceMs = 1e-6;

std::atomic<TimerService*>& CurrentService() {
    static std::atomic<TimerService*> current{nullptr};
    return current;
}

// Built on first use, so the timer thread does not exist until Current() is called with no other
// service installed.
ThreadTimerService& RealService() {
    static ThreadTimerService service;
    return service;
}

// Min-heap on (due, seq).
bool Later(const auto& a, const auto& b) { return a.due != b.due ? a.due > b.due : a.seq > b.seq; }

} // namespace

TimerService::~TimerService() = default;

TimerService& TimerService::Current() {
    TimerService* s = CurrentService().load();
    return s ? *s : RealService();
}

void TimerService::SetCurrent(TimerService* service) { CurrentService().store(service); }

void TimerService::Schedule(std::shared_ptr<detail::TimerState> state, uint64_t generation, double dueMs) {
    {
        std::lock_guard lock(_mutex);
        _heap.push_back(Entry{dueMs, _seq++, std::move(state), generation});
        // The standard heap puts the largest element in front; comparing with Later turns that
        // round, so the front is the earliest tick, and of two due together the one scheduled
        // first.
        std::push_heap(_heap.begin(), _heap.end(), [](const Entry& a, const Entry& b) { return Later(a, b); });
    }
    OnScheduled();
}

double TimerService::NextDueLocked() const { return _heap.empty() ? -1.0 : _heap.front().due; }

void TimerService::FireDue(double nowMs) {
    // The heap is looked at afresh each round, so ticks queued by Fire count too: with a 100 ms
    // timer first due at 100, a virtual advance to 350 fires 100, 200 and 300 and leaves 400
    // queued.
    for (;;) {
        Entry entry;
        {
            std::lock_guard lock(_mutex);
            if (_heap.empty() || _heap.front().due > nowMs + kDueToleranceMs) return;
            std::pop_heap(_heap.begin(), _heap.end(), [](const Entry& a, const Entry& b) { return Later(a, b); });
            entry = std::move(_heap.back());
            _heap.pop_back();
        }
        Fire(entry);
    }
}

void TimerService::Fire(const Entry& entry) {
    auto& state = *entry.state;
    std::function<void(const ElapsedEventArgs&)> handler;
    {
        std::lock_guard lock(state.mutex);
        if (!state.enabled || state.generation != entry.generation) return; // stopped or restarted
        handler = state.handler;
        if (state.autoReset) {
            // Fixed rate from the start: each tick is due one interval after the previous due
            // time, so a late frame does not push every later tick back.
            const double next = NextDue(entry.due, state.intervalMs);
            // Queued while the state lock is still held, so the timer cannot be stopped or
            // restarted between the generation check and this push.
            std::lock_guard queue(_mutex);
            _heap.push_back(Entry{next, _seq++, entry.state, entry.generation});
            std::push_heap(_heap.begin(), _heap.end(), [](const Entry& a, const Entry& b) { return Later(a, b); });
        } else {
            state.enabled = false;
        }
    }
    if (!handler) return;
    // Taken only after the state lock is released, so the handler can reach its own timer's state
    // without deadlocking.
    std::lock_guard call(state.callMutex);
    state.callingThread.store(std::this_thread::get_id());
    try {
        handler(ElapsedEventArgs{Time::WallClockMs()});
    } catch (const std::exception& e) {
        Log::Error(std::string("IntervalTimer >> Elapsed handler threw: ") + e.what());
    } catch (...) {
        Log::Error("IntervalTimer >> Elapsed handler threw an unknown exception");
    }
    state.callingThread.store(std::thread::id{});
}

ThreadTimerService::ThreadTimerService() : _thread([this] { Run(); }) {}

ThreadTimerService::~ThreadTimerService() {
    {
        // Set under the lock, otherwise the thread could test the flag, miss the notification and
        // then wait forever.
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    _thread.join();
}

double ThreadTimerService::NowMs() const {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

double ThreadTimerService::NextDue(double due, double intervalMs) const {
    const double next = due + intervalMs;
    const double now = NowMs();
    // With a tick due at 1000 and an interval of 100, a clock at 1050 gives 1100, but a clock at
    // 5000 gives 5100 instead of some forty overdue ticks.
    return next >= now ? next : now + intervalMs;
}

void ThreadTimerService::OnScheduled() { _wake.notify_all(); }

void ThreadTimerService::Run() {
    std::unique_lock lock(_mutex);
    while (!_stopping) {
        const double next = NextDueLocked();
        if (next < 0) {
            _wake.wait(lock);
            continue;
        }
        const double now = NowMs();
        if (next > now) {
            // A newly scheduled earlier tick ends this wait early; whatever ended it, the loop
            // works out the next due time again.
            _wake.wait_for(lock, std::chrono::duration<double, std::milli>(next - now));
            continue;
        }
        // FireDue locks the same non-recursive mutex itself, and handlers must be able to schedule
        // timers.
        lock.unlock();
        FireDue(NowMs());
        lock.lock();
    }
}

double VirtualTimerService::NowMs() const {
    std::lock_guard lock(_mutex);
    return _now;
}

void VirtualTimerService::Advance(double nowMs) {
    {
        std::lock_guard lock(_mutex);
        _now = std::max(_now, nowMs);
        nowMs = _now;
    }
    FireDue(nowMs);
}

size_t VirtualTimerService::PendingCount() const {
    std::lock_guard lock(_mutex);
    return _heap.size();
}

} // namespace Quorlin::Platform
